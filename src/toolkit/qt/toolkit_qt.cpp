// The toolkit operations on Qt Widgets. Controls are kept in a table by
// identifier; the widgets behind them are in widgets.h.
#include <QApplication>
#include <QEventLoop>
#include <QHash>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPalette>
#include <QPointer>
#include <algorithm>
#include <cerrno>  // program_invocation_name
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <unistd.h>
#include <utility>

#include "toolkit/qt/clicks.h"
#include "toolkit/qt/internal.h"
#include "toolkit/qt/keys.h"
#include "toolkit/qt/qt_access.h"
#include "toolkit/qt/ticker.h"
#include "toolkit/qt/widgets.h"
#include "toolkit/sound.h"
#include "toolkit/toolkit.h"

namespace toolkit {

namespace qt {
namespace {

struct Control {
    ControlKind kind;
    QPointer<QWidget> widget;
    ControlId window;  // the window it lives in; itself for a window
};

struct Toolkit {
    bool started = false;
    bool ownsApplication = false;
    ControlId nextId = 1;
    std::map<ControlId, Control> controls;
    QHash<const QWidget*, ControlId> controlOfWidget;
    std::map<std::pair<ControlId, EventKind>, std::vector<Handler>> handlers;
    std::map<std::pair<ControlId, int>, QPointer<Ticker>> timers;
    std::unique_ptr<ClickTracker> clicks;
    QMetaObject::Connection focusWatch;
};

Toolkit& tk() {
    static Toolkit toolkit;
    return toolkit;
}

// ---- starting Qt

// While Qt connects to the window system its messages are kept quiet; when
// it cannot, one line on standard error says so and the program ends with
// status 1 instead of aborting.
bool g_noDisplay = false;

void startupMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (message.contains(QLatin1String("could not connect to display"))) g_noDisplay = true;
    if (type != QtFatalMsg) return;
    const char* display = std::getenv("DISPLAY");
    if (g_noDisplay && display && *display) {
        std::fprintf(stderr, "%s: cannot open the display %s\n", program_invocation_short_name,
                     display);
    } else if (g_noDisplay) {
        std::fprintf(stderr, "%s: cannot open a display (DISPLAY is not set)\n",
                     program_invocation_short_name);
    } else {
        std::fprintf(stderr, "%s: cannot start the window system: %s\n",
                     program_invocation_short_name, qPrintable(message.section('\n', 0, 0)));
    }
    _exit(1);  // Qt is half built: run no destructors
}

void createApplication() {
    // The program takes no command line; Qt gets only the program's name.
    static int argc = 1;
    static char* argv[] = {program_invocation_name, nullptr};
    const QtMessageHandler previous = qInstallMessageHandler(startupMessages);
    new QApplication(argc, argv);
    qInstallMessageHandler(previous);
}

// The last resort of the default sound, when the desktop's bell cannot play
// (sound.h): the X bell. Sound calls it from its worker thread, so the bell is
// rung on the GUI thread.
void ringBell() {
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, [] { QApplication::beep(); }, Qt::QueuedConnection);
}

void recordFocus(QWidget* now);

void ensureStarted() {
    Toolkit& t = tk();
    if (t.started) return;
    if (!QCoreApplication::instance()) {
        createApplication();
        t.ownsApplication = true;
    }
    // The window closing ends runMainWindow; nothing else quits.
    QApplication::setQuitOnLastWindowClosed(false);
    // The double-click time is read once, now.
    t.clicks = std::make_unique<ClickTracker>(QApplication::doubleClickInterval() / 1000.0);
    qApp->installEventFilter(t.clicks.get());
    t.focusWatch = QObject::connect(qApp, &QApplication::focusChanged, qApp,
                                    [](QWidget*, QWidget* now) { recordFocus(now); });
    sound::setDefaultSound(ringBell);
    t.started = true;
}

// A window or control that cannot be created stops the program.
[[noreturn]] void fatal(const std::string& what) {
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, what.c_str());
    QMessageBox::critical(nullptr, QString::fromLocal8Bit(program_invocation_short_name),
                          QString::fromStdString(what));
    std::exit(1);
}

// ---- the table of controls

Control* find(ControlId id) {
    auto it = tk().controls.find(id);
    if (it == tk().controls.end() || !it->second.widget) return nullptr;
    return &it->second;
}

WindowWidget* windowWidget(ControlId id) {
    Control* c = find(id);
    return c && c->kind == ControlKind::Window ? static_cast<WindowWidget*>(c->widget.data())
                                               : nullptr;
}

ControlId controlOf(const QWidget* widget) {
    return tk().controlOfWidget.value(widget, 0);
}

// A child control that receives the focus becomes its window's last-focused one.
void recordFocus(QWidget* now) {
    Control* c = find(controlOf(now));
    if (!c || c->kind == ControlKind::Window) return;
    if (WindowWidget* window = windowWidget(c->window)) window->lastFocused = controlOf(now);
}

QColor toQColor(Colour colour) {
    return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

QString fromLatin1(const std::string& text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

// ---- for the widgets

void raiseEvent(ControlId control, EventKind kind, const Params& params) {
    auto it = tk().handlers.find({control, kind});
    if (it == tk().handlers.end()) return;
    // A copy: a handler may register further handlers.
    const std::vector<Handler> handlers = it->second;
    for (Handler handler : handlers) handler(control, kind, params);
}

ControlId controlUnder(QWidget* window, const QMouseEvent& event) {
    const QPoint pos = window->mapFromGlobal(event.globalPosition().toPoint());
    if (!window->rect().contains(pos)) return 0;
    for (QWidget* w = window->childAt(pos); w; w = w->parentWidget()) {
        if (ControlId id = controlOf(w)) return id;
    }
    return controlOf(window);
}

void moveFocusOnEnter(ControlId windowId) {
    WindowWidget* window = windowWidget(windowId);
    if (!window || window->tabOrder.empty()) return;
    const std::vector<ControlId>& order = window->tabOrder;
    const auto last = std::find(order.begin(), order.end(), window->lastFocused);
    // With no last-focused control in the order, the first candidate is its first.
    const std::size_t start = last == order.end() ? order.size() - 1 : last - order.begin();
    for (std::size_t step = 1; step <= order.size(); ++step) {
        const ControlId next = order[(start + step) % order.size()];
        Control* c = find(next);
        if (c && c->widget->isEnabled() && c->widget->isVisible()) {
            c->widget->setFocus(Qt::TabFocusReason);
            window->lastFocused = next;
            return;
        }
    }
}

ClickTracker& clickTracker() {
    return *tk().clicks;
}

// ---- for the tests

QWidget* widgetOf(ControlId control) {
    Control* c = find(control);
    return c ? c->widget.data() : nullptr;
}

void releaseResources() {
    Toolkit& t = tk();
    for (auto& [key, timer] : t.timers) {
        if (timer) timer->stop();
    }
    t.timers.clear();
    // Waits a bounded time (sound::kExitWait), whatever the sound server is
    // doing; a player still running calls nothing of Qt's any more.
    sound::setDefaultSound(nullptr);
    sound::shutdown();
    for (auto& [id, c] : t.controls) {
        if (c.kind == ControlKind::Window) delete c.widget.data();  // its children go with it
    }
    t.controls.clear();
    t.controlOfWidget.clear();
    t.handlers.clear();
    if (t.started) {
        QObject::disconnect(t.focusWatch);
        qApp->removeEventFilter(t.clicks.get());
        t.clicks.reset();
    }
    if (t.ownsApplication) delete qApp;
    t.ownsApplication = false;
    t.started = false;
}

}  // namespace qt

using namespace qt;

// ---- the operations

ControlId createControl(ControlKind kind, const std::string& caption, ControlId parent, int left,
                        int top, int width, int height, unsigned /*styleFlags*/) {
    ensureStarted();
    const ControlId id = tk().nextId++;
    const QSize size(std::max(width, 0), std::max(height, 0));
    Control control{kind, nullptr, id};

    if (kind == ControlKind::Window) {
        if (parent != kNoParent) fatal("cannot create a window inside another control");
        auto* window = new WindowWidget(id, size);
        window->setWindowTitle(fromLatin1(caption));
        // Without a position the window system places the window.
        if (left != kDefaultPosition && top != kDefaultPosition) window->move(left, top);
        control.widget = window;
    } else {
        WindowWidget* window = windowWidget(parent);
        if (!window) fatal("cannot create a control: its parent is not a window");
        QWidget* widget = nullptr;
        if (kind == ControlKind::Label) {
            auto* label = new LabelWidget(id, window);
            label->setText(fromLatin1(caption));
            widget = label;
        } else {
            auto* box = new EntryBoxWidget(id, parent, window);
            box->setText(fromLatin1(caption));
            window->tabOrder.push_back(id);
            widget = box;
        }
        widget->setGeometry(QRect(QPoint(left, top), size));
        widget->show();  // shown with its window, or at once if that is already shown
        control.widget = widget;
        control.window = parent;
    }
    tk().controlOfWidget.insert(control.widget.data(), id);
    tk().controls.emplace(id, control);
    return id;
}

void setControlFont(ControlId control, const std::string& face, int points, int style) {
    Control* c = find(control);
    if (!c) return;
    QFont font(fromLatin1(face));
    if (points > 0) font.setPointSize(points);
    font.setWeight(style == kBold ? QFont::Bold : QFont::Normal);
    c->widget->setFont(font);
}

// Qt ignores a palette equal to the one a widget has, so repeating a colour
// creates and records nothing new.

void setTextColour(ControlId control, Colour colour) {
    Control* c = find(control);
    if (!c) return;
    // A palette change schedules a repaint; the text is drawn in it from then on.
    QPalette palette = c->widget->palette();
    palette.setColor(QPalette::WindowText, toQColor(colour));
    palette.setColor(QPalette::Text, toQColor(colour));
    c->widget->setPalette(palette);
}

void setBackColour(ControlId control, Colour colour) {
    Control* c = find(control);
    if (!c) return;
    // An entry box's text sits on Base; a window and a label fill with Window.
    const bool box = c->kind == ControlKind::EntryBox;
    QPalette palette = c->widget->palette();
    palette.setColor(box ? QPalette::Base : QPalette::Window, toQColor(colour));
    c->widget->setPalette(palette);
    if (!box) c->widget->setAutoFillBackground(true);
    c->widget->update();  // at once, also when the colour was already there
}

void setText(ControlId control, const std::string& text) {
    Control* c = find(control);
    if (!c) return;
    const QString qtext = fromLatin1(text);
    switch (c->kind) {
    case ControlKind::Window:
        c->widget->setWindowTitle(qtext);
        break;
    case ControlKind::Label:
        static_cast<QLabel*>(c->widget.data())->setText(qtext);
        break;
    case ControlKind::EntryBox:
        static_cast<QLineEdit*>(c->widget.data())->setText(qtext);
        break;
    }
}

std::string readText(ControlId control) {
    Control* c = find(control);
    if (!c) return {};
    switch (c->kind) {
    case ControlKind::Window:
        return toLatin1(c->widget->windowTitle());
    case ControlKind::Label:
        return toLatin1(static_cast<QLabel*>(c->widget.data())->text());
    case ControlKind::EntryBox:
        return toLatin1(static_cast<QLineEdit*>(c->widget.data())->text());
    }
    return {};
}

void setFocus(ControlId control) {
    Control* c = find(control);
    if (!c) return;
    QWidget* widget = c->widget;
    // Hidden means hidden within its window: a window not shown yet keeps the
    // request, and Qt gives the focus when the window is shown.
    if (!widget->isEnabled()) return;
    if (widget != widget->window() && !widget->isVisibleTo(widget->window())) return;
    widget->setFocus(Qt::OtherFocusReason);
}

void addHandler(ControlId control, EventKind kind, Handler handler) {
    if (!handler || !find(control)) return;
    std::vector<Handler>& handlers = tk().handlers[{control, kind}];
    if (std::find(handlers.begin(), handlers.end(), handler) == handlers.end())
        handlers.push_back(handler);
}

void addHandler(std::initializer_list<ControlId> controls, EventKind kind, Handler handler) {
    for (ControlId control : controls) addHandler(control, kind, handler);
}

void startTimer(ControlId window, int timerId, int periodMs) {
    Control* c = find(window);
    if (!c) return;
    QPointer<Ticker>& timer = tk().timers[{window, timerId}];
    if (!timer) {
        timer = new Ticker([window, timerId] { raiseEvent(window, EventKind::Timer, {timerId}); },
                           c->widget);
    }
    timer->start(periodMs);  // restarts the period of a running one
}

void stopTimer(ControlId window, int timerId) {
    auto it = tk().timers.find({window, timerId});
    if (it != tk().timers.end() && it->second) it->second->stop();
}

bool playSoundFile(const std::string& fileName) {
    return sound::play(fileName);
}

void runMainWindow(ControlId window) {
    WindowWidget* widget = windowWidget(window);
    if (widget) {
        QEventLoop loop;
        widget->onClosed = [&loop] { loop.quit(); };
        widget->showNormal();
        widget->activateWindow();
        // Ticks are handled on this thread: keep it punctual under load.
        askForShortTimeSlices();
        loop.exec();
        widget->onClosed = nullptr;
    }
    releaseResources();
}

}  // namespace toolkit
