// What the controls look like: size and place, colours, fonts, label and box styles.
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <limits>

#include "test_window.h"

using namespace toolkit;

namespace {

constexpr Colour kLightGrey = rgb(224, 224, 224);
constexpr Colour kWhite = rgb(255, 255, 255);
constexpr Colour kNavy = rgb(0, 0, 128);

// Counts the palette changes a widget goes through.
class PaletteChanges : public QObject {
public:
    // One counter for every widget the filter is installed on; it does not tell them apart.
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::PaletteChange) ++count;
        // False lets the event go on to the widget, so watching does not alter what is watched.
        return false;
    }
};

// Looks for one exact match. Blended pixels at the edges of smoothed text don't count, so the text
// needs at least one pixel in its full colour. An empty image gives false.
bool containsColour(const QImage& image, QColor colour) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y) == colour) return true;
        }
    }
    return false;
}

}  // namespace

class LookTest : public QObject {
    Q_OBJECT

    TestWindow w;

private slots:
    // The window stays hidden here, so tests can set colours and fonts first and check geometry
    // both before and after showing.
    void init() { w.build(); }
    void cleanup() { qt::releaseResources(); }

    void windowSizeIsTheOverallSize() {
        QWidget* window = w.widget(w.window);
        w.show();
        // Qt's offscreen platform draws a frame of its own around windows.
        QTRY_COMPARE(window->frameGeometry().size(), QSize(195, 290));
        // The frame takes its share of the 195 by 290 given at creation, so the client area must
        // be smaller both ways.
        QVERIFY(window->size().width() < 195);
        QVERIFY(window->size().height() < 290);

        // A normal top-level window the user can resize, minimise, maximise and close.
        QVERIFY(window->isWindow());
        // A minimum below the current width and a maximum above it mean that the width is not
        // fixed.
        QVERIFY(window->minimumSize().width() < 195 && window->maximumSize().width() > 195);
        const Qt::WindowFlags flags = window->windowHandle()->flags();
        QVERIFY(!(flags & Qt::FramelessWindowHint));
        QCOMPARE(window->windowState(), Qt::WindowNoState);
    }

    void childrenArePlacedInTheClientArea() {
        // The same numbers as in build(), so a child's position is relative to the client area,
        // without the frame.
        QCOMPARE(w.widget(w.cancel)->geometry(), QRect(45, 10, 150, 15));
        QCOMPARE(w.widget(w.box2)->geometry(), QRect(75, 75, 40, 25));
        w.show();
        // Repeated because showing a window is when a layout would rearrange its children.
        QCOMPARE(w.widget(w.box2)->geometry(), QRect(75, 75, 40, 25));
        QVERIFY(w.widget(w.box2)->isVisible());
        // Resizing the window moves nothing.
        w.widget(w.window)->resize(400, 500);
        QCOMPARE(w.widget(w.box2)->geometry(), QRect(75, 75, 40, 25));
    }

    void labelsAndBoxesHaveTheirKindsStyle() {
        auto* label = static_cast<QLabel*>(w.widget(w.cancel));
        QCOMPARE(label->frameShape(), QFrame::NoFrame);
        QCOMPARE(label->alignment(), Qt::AlignLeft | Qt::AlignTop);
        QVERIFY(label->wordWrap());
        // Plain text keeps Qt from reading tags in a label as formatting.
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QCOMPARE(label->focusPolicy(), Qt::NoFocus);

        auto* box = static_cast<QLineEdit*>(w.widget(w.box1));
        QVERIFY(box->hasFrame());
        QCOMPARE(box->focusPolicy(), Qt::StrongFocus);
        // QLineEdit stops at 32767 characters by default, so without the raised limit the 100000
        // characters below would be cut short.
        QCOMPARE(box->maxLength(), std::numeric_limits<int>::max());
        const std::string longText(100000, '7');
        setText(w.box1, longText);
        QCOMPARE(readText(w.box1), longText);
    }

    void backgroundColours() {
        setBackColour(w.window, kLightGrey);
        setBackColour(w.cancel, kLightGrey);
        setBackColour(w.box1, kWhite);
        w.show();

        QWidget* window = w.widget(w.window);
        QCOMPARE(window->palette().color(QPalette::Window), QColor(224, 224, 224));
        QVERIFY(window->autoFillBackground());
        QCOMPARE(w.widget(w.cancel)->palette().color(QPalette::Window), QColor(224, 224, 224));
        // A child widget does not paint its own background unless this is set, so the palette
        // colour alone would not show.
        QVERIFY(w.widget(w.cancel)->autoFillBackground());
        // Entry boxes paint their inside with the Base role, whereas windows and labels use
        // Window.
        QCOMPARE(w.widget(w.box1)->palette().color(QPalette::Base), QColor(255, 255, 255));

        // As drawn: the free area, behind the label's text, inside the box.
        const QImage shot = window->grab().toImage();
        QCOMPARE(shot.pixelColor(TestWindow::freePoint()), QColor(224, 224, 224));
        // The label is 150 px wide, so 70 px right of its centre is close to its right end, away
        // from the text at the left.
        QCOMPARE(shot.pixelColor(w.centreOf(w.cancel) + QPoint(70, 0)), QColor(224, 224, 224));
        // In a box 40 px wide, 15 px right of the centre is x = 34, inside the frame at the right.
        QCOMPARE(shot.pixelColor(w.centreOf(w.box1) + QPoint(15, 0)), QColor(255, 255, 255));

        // A box in a colour not its default.
        setBackColour(w.box2, rgb(255, 255, 160));
        QCOMPARE(w.widget(w.box2)->grab().toImage().pixelColor(30, 12), QColor(255, 255, 160));

        // A label changes at once, e.g. a display going white.
        setBackColour(w.caption, kWhite);
        QCOMPARE(w.widget(w.caption)->grab().toImage().pixelColor(2, 2), QColor(255, 255, 255));
    }

    void repeatingAColourChangesNothing() {
        // Both colours are set before the filter is installed, so only the repeated calls are
        // counted.
        setBackColour(w.caption, kWhite);
        setTextColour(w.box1, kNavy);
        PaletteChanges changes;
        w.widget(w.caption)->installEventFilter(&changes);
        w.widget(w.box1)->installEventFilter(&changes);

        setBackColour(w.caption, kWhite);
        setTextColour(w.box1, kNavy);
        QCOMPARE(changes.count, 0);
        // A real change must be counted, or the zero above could simply mean that the filter sees
        // nothing.
        setBackColour(w.caption, kLightGrey);
        QCOMPARE(changes.count, 1);
    }

    void textColour() {
        setTextColour(w.box1, kNavy);
        setControlFont(w.box1, "Arial", 12, kBold);
        setBackColour(w.box1, kWhite);
        w.show();

        QWidget* box = w.widget(w.box1);
        // Boxes draw their text with the Text role; labels use WindowText, as checked below.
        QCOMPARE(box->palette().color(QPalette::Text), QColor(0, 0, 128));
        // The palette only holds the request; this finds the colour in what was drawn.
        QVERIFY(containsColour(box->grab().toImage(), QColor(0, 0, 128)));
        // Labels that get none keep the system's text colour.
        QCOMPARE(w.widget(w.cancel)->palette().color(QPalette::WindowText),
                 QApplication::palette().color(QPalette::WindowText));
    }

    void fonts_data() {
        QTest::addColumn<int>("points");
        QTest::addColumn<int>("style");
        QTest::newRow("12 bold") << 12 << kBold;
        QTest::newRow("10 bold") << 10 << kBold;
        QTest::newRow("10 normal") << 10 << kNormal;
    }

    void fonts() {
        QFETCH(int, points);
        QFETCH(int, style);
        setControlFont(w.cancel, "Arial", points, style);

        // QFont returns what was asked for, while QFontInfo tells which font is really in use, so
        // a substitute of the wrong size or weight is noticed.
        const QFontInfo info(w.widget(w.cancel)->font());
        // Arial itself, or the face fontconfig puts in its place.
        QVERIFY2(info.family() == "Arial" || info.family() == "Liberation Sans",
                 qPrintable(info.family()));
        QCOMPARE(info.pointSize(), points);
        // The normal row expects false, so a font that always came out bold would fail.
        QCOMPARE(info.bold(), style == kBold);
    }
};

// Each QTEST_MAIN defines a main(), so this test has to be a program separate from the other
// tests.
QTEST_MAIN(LookTest)
#include "toolkit_look_test.moc"
