/*
 * Turns Qt's input events on a window, a label and an entry box into toolkit events. Mouse
 * handlers pass left presses and releases to the shared clickTracker(), whose answer decides
 * whether the release raises Click. The entry box instead raises KeyPress for typed or composed
 * characters before QLineEdit handles them. Since Qt replaces the second press of a quick pair
 * with a double-click event, each widget asks the tracker whether to treat that event as a plain
 * press.
 */
#include "toolkit/qt/widgets.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <limits>

#include "toolkit/qt/clicks.h"
#include "toolkit/qt/internal.h"
#include "toolkit/qt/keys.h"

namespace toolkit::qt {

// ---- window

WindowWidget::WindowWidget(ControlId id, QSize overallSize)
    : QWidget(nullptr, Qt::Window), m_id(id), m_overallSize(overallSize) {
    resize(overallSize);
}

bool WindowWidget::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Move:
    case QEvent::Resize:
        fitOverallSize();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

bool WindowWidget::focusNextPrevChild(bool) {
    return false;
}

void WindowWidget::fitOverallSize() {
    if (m_fitted || !isVisible()) return;
    // The frame is what the window system added around the client area. For an overall size of
    // 300x200 and a frame geometry of 304x230, the difference is 4x30 and the client area becomes
    // 296x170.
    const QSize frame = frameGeometry().size() - size();
    if (frame.width() <= 0 && frame.height() <= 0) return;  // no frame (yet)
    // Set before resize(), whose own Resize event comes back through event(); otherwise the frame
    // would be subtracted again.
    m_fitted = true;
    // The lower bound keeps a window smaller than its frame from asking for a negative size.
    resize((m_overallSize - frame).expandedTo(QSize(0, 0)));
}

void WindowWidget::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    if (event->isAccepted() && onClosed) onClosed();
}

void WindowWidget::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() == Qt::LeftButton) clickTracker().leftPressed(m_id, *event);
}

void WindowWidget::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() != Qt::LeftButton) return;
    // Qt delivers the release to the widget that took the press, so the control under the pointer
    // has to be looked up.
    const ControlId over = controlUnder(this, *event);
    // leftReleased() stands first so that the tracker hears of a left release even when it ends
    // over another control.
    if (clickTracker().leftReleased(over, *event) && over == m_id) raiseEvent(m_id, EventKind::Click, {});
}

void WindowWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second press of a double click is no press; a double-click event
    // that is not one is a plain press.
    event->accept();
    if (event->button() == Qt::LeftButton && !clickTracker().isSecondPress(m_id, *event))
        mousePressEvent(event);
}

// ---- label

LabelWidget::LabelWidget(ControlId id, QWidget* parent) : QLabel(parent), m_id(id) {
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setWordWrap(true);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
}

void LabelWidget::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() != Qt::LeftButton) return;
    m_leftPressed = true;
    clickTracker().leftPressed(m_id, *event);
}

void LabelWidget::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() != Qt::LeftButton) return;
    const ControlId over = controlUnder(window(), *event);
    const bool ownNotification = m_leftPressed && over == m_id;
    m_leftPressed = false;
    // Both outcomes are settled before either event is raised.
    const bool releaseRoute = clickTracker().leftReleased(over, *event) && over == m_id;
    if (ownNotification) raiseEvent(m_id, EventKind::Click, {0});
    if (releaseRoute) raiseEvent(m_id, EventKind::Click, {});
}

void LabelWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    // As for the window: no press when it is the second of a double click.
    event->accept();
    // For a second press m_leftPressed stays false, so the release that follows raises no Click
    // with (0).
    if (event->button() == Qt::LeftButton && !clickTracker().isSecondPress(m_id, *event))
        mousePressEvent(event);
}

void LabelWidget::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
}

// ---- entry box

EntryBoxWidget::EntryBoxWidget(ControlId id, ControlId window, QWidget* parent)
    : QLineEdit(parent), m_id(id), m_window(window) {
    setFrame(true);
    // QLineEdit otherwise stops at 32767 characters.
    setMaxLength(std::numeric_limits<int>::max());
    setFocusPolicy(Qt::StrongFocus);
}

namespace {
bool isTabKey(const QKeyEvent& event) {
    return event.key() == Qt::Key_Tab || event.key() == Qt::Key_Backtab;
}
}  // namespace

void EntryBoxWidget::keyPressEvent(QKeyEvent* event) {
    const std::vector<int> codes = characterCodes(*event);
    const int mask = modifierMask(event->modifiers());
    for (int code : codes) raiseEvent(m_id, EventKind::KeyPress, {code, mask, 0});

    // The whole list must equal one Enter code; with a modifier held, mask is nonzero and the key
    // goes on to QLineEdit.
    if (codes == std::vector<int>{kEnterCode} && mask == 0) {
        event->accept();
        moveFocusOnEnter(m_window);
        return;
    }
    if (isTabKey(*event)) {
        // QLineEdit drops a tab; this box takes it as it takes any character.
        event->accept();
        // insert() replaces selected text, as typing does.
        insert(QStringLiteral("\t"));
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void EntryBoxWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) clickTracker().leftPressedInBox(m_id, *event);
    QLineEdit::mousePressEvent(event);
}

void EntryBoxWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    // A double-click event after a press elsewhere is a press here, which
    // places the cursor instead of selecting a word.
    if (event->button() == Qt::LeftButton && !clickTracker().isSecondPress(m_id, *event)) {
        mousePressEvent(event);
        return;
    }
    QLineEdit::mouseDoubleClickEvent(event);
}

void EntryBoxWidget::inputMethodEvent(QInputMethodEvent* event) {
    // Characters composed by an input method reach the box without a key press.
    const int mask = modifierMask(QGuiApplication::keyboardModifiers());
    // Only committed text counts; text still being composed raises nothing.
    for (int code : characterCodes(event->commitString()))
        raiseEvent(m_id, EventKind::KeyPress, {code, mask, 0});
    QLineEdit::inputMethodEvent(event);
}

}  // namespace toolkit::qt
