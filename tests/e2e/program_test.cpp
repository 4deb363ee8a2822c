// The whole program on real widgets, driven only by key and mouse events as
// a user would drive it, in real time, with its sounds reaching a real sound
// server.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <chrono>
#include <functional>

#include "countdown/window.h"
#include "sink_recorder.h"
#include "toolkit/qt/qt_access.h"

namespace {

using namespace countdown;
using namespace std::chrono_literals;

const QColor kGrey(224, 224, 224);
const QColor kWhiteColour(255, 255, 255);
const QColor kNavyColour(0, 0, 128);
constexpr double kChimeHz = 659.26;  // first note of one.wav
constexpr double kBeepHz = 880.0;    // two.wav

QWidget* widget(toolkit::ControlId id) { return toolkit::qt::widgetOf(id); }
QString text(toolkit::ControlId id) {
    if (auto* box = qobject_cast<QLineEdit*>(widget(id))) return box->text();
    return qobject_cast<QLabel*>(widget(id))->text();
}
QColor back(toolkit::ControlId id) { return widget(id)->palette().color(QPalette::Window); }
QWidget* focused() { return QApplication::focusWidget(); }

// Mouse input goes through the window, as the window system delivers it.
QWindow* window() { return widget(MW)->windowHandle(); }
QPoint at(toolkit::ControlId id, QPoint local = {5, 5}) {
    return id == MW ? local : widget(id)->mapTo(widget(MW), local);
}
void click(toolkit::ControlId id, QPoint local = {5, 5}) {
    QTest::mouseClick(window(), Qt::LeftButton, {}, at(id, local));
}

// Runs the program with a scenario that starts once its event loop runs and
// closes the window when it is done, whatever the scenario asserted. A fatal
// assertion ends the scenario early; a scenario that never started fails.
void runProgram(const std::function<void()>& scenario) {
    bool started = false;
    QTimer::singleShot(0, [&] {
        struct Closer {
            ~Closer() { widget(MW)->close(); }
        } closer;
        started = true;
        ASSERT_TRUE(QTest::qWaitForWindowActive(widget(MW)));
        scenario();
    });
    startUp();
    EXPECT_TRUE(started) << "the program's event loop never ran the scenario";
}

// Types into the box that has the focus: select all, the text, then a key.
void typeIntoFocus(const char* value, Qt::Key then = Qt::Key_Return) {
    QTest::keyClick(focused(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(focused(), value);
    QTest::keyClick(focused(), then);
}

// A click whose press comes `ms` after the release before it, which QTest
// would otherwise keep a double-click time apart.
void clickSoonAfter(QPoint where, int ms) {
    QTest::lastMouseTimestamp -= QTest::mouseDoubleClickInterval;
    QTest::mouseClick(window(), Qt::LeftButton, {}, where, ms);
}

bool containsColour(const QImage& image, QColor colour) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y) == colour) return true;
        }
    }
    return false;
}

// Clicks are counted by a second handler chained on the same controls.
int g_clicks = 0;
void countClick(toolkit::ControlId, toolkit::EventKind, const toolkit::Params&) { ++g_clicks; }

TEST(Program, CountsDownRingsRepeatsAndCancels) {
    runProgram([] {
        EXPECT_EQ(widget(MW)->windowTitle(), "  Oru's Timer");
        EXPECT_EQ(focused(), widget(HrsBox));
        for (auto box : {HrsBox, MinsBox, SecsBox}) EXPECT_EQ(text(box), "00");

        soundtest::SinkRecorder recorder;
        typeIntoFocus("0");
        typeIntoFocus("0");
        EXPECT_EQ(focused(), widget(SecsBox));
        typeIntoFocus("2");
        const auto entered = soundtest::Clock::now();
        EXPECT_EQ(focused(), widget(HrsBox));
        // A plain Enter moves on and leaves each box's text as typed.
        EXPECT_EQ(text(HrsBox), "0");
        EXPECT_EQ(text(MinsBox), "0");
        EXPECT_EQ(text(SecsBox), "2");

        ASSERT_TRUE(QTest::qWaitFor([] { return text(TimeLeftDisp) == "00:00:01"; }, 1500));
        EXPECT_EQ(text(TimeLeftCap), "Time Left");
        EXPECT_EQ(back(TimeLeftDisp), kWhiteColour);
        ASSERT_TRUE(QTest::qWaitFor([] { return text(TimeLeftDisp) == "00:00:00"; }, 1500));
        const auto alarm = soundtest::Clock::now();
        EXPECT_GT(alarm - entered, 1800ms);
        EXPECT_EQ(text(TimeAfterAlarmDisp), "");

        ASSERT_TRUE(QTest::qWaitFor([] { return text(TimeAfterAlarmDisp) == "00:00:05"; }, 5500));
        const auto repeat = soundtest::Clock::now();
        EXPECT_GT(repeat - alarm, 4800ms);
        EXPECT_EQ(text(TimeAfterAlarmCap), "Time After Alarm");
        EXPECT_EQ(back(TimeAfterAlarmDisp), kWhiteColour);
        QTest::qWait(400);  // let two.wav reach the sink

        // Tab in the seconds box is a character like any other there: it
        // empties the since-alarm display, and the focus stays.
        click(SecsBox);
        QTest::keyClick(focused(), Qt::Key_Tab);
        EXPECT_EQ(focused(), widget(SecsBox));
        EXPECT_EQ(text(TimeAfterAlarmDisp), "");
        EXPECT_EQ(text(TimeAfterAlarmCap), "");
        EXPECT_EQ(back(TimeAfterAlarmDisp), kGrey);

        click(CancelText, QPoint(20, 7));
        const std::size_t cancelledAt = recorder.soFar().size();
        for (auto label : {TimeLeftDisp, TimeLeftCap, TimeAfterAlarmDisp, TimeAfterAlarmCap}) {
            EXPECT_EQ(text(label), "");
        }
        EXPECT_EQ(back(TimeLeftDisp), kGrey);
        EXPECT_EQ(back(TimeAfterAlarmDisp), kGrey);
        for (auto box : {HrsBox, MinsBox, SecsBox}) EXPECT_EQ(text(box), "00");
        EXPECT_EQ(focused(), widget(HrsBox));

        // No tick and no repeat after the cancel.
        QTest::qWait(6000);
        EXPECT_EQ(text(TimeLeftDisp), "");
        EXPECT_EQ(text(TimeAfterAlarmDisp), "");
        recorder.stop();
        const auto& samples = recorder.samples();

        // The chime came at the alarm and the beep at the repeat, each soon after.
        const std::size_t chime = soundtest::firstToneSample(samples, kChimeHz);
        const std::size_t beep = soundtest::firstToneSample(samples, kBeepHz);
        ASSERT_NE(chime, soundtest::npos) << "one.wav never reached the sound server";
        ASSERT_NE(beep, soundtest::npos) << "two.wav never reached the sound server";
        EXPECT_LT(recorder.arrival(chime) - alarm, 500ms);
        EXPECT_LT(recorder.arrival(beep) - repeat, 500ms);
        const std::vector<std::int16_t> after(samples.begin() + static_cast<long>(cancelledAt),
                                              samples.end());
        EXPECT_EQ(soundtest::firstToneSample(after, kBeepHz), soundtest::npos)
            << "a repeat sounded after the cancel";
    });
}

TEST(Program, OnlyTheCancelTextAndTheFreeAreaCancel) {
    runProgram([] {
        toolkit::addHandler({CancelText, MW}, toolkit::EventKind::Click, countClick);
        auto dirty = [] { toolkit::setText(MinsBox, "12"); };
        auto cancelled = [] { return text(MinsBox) == "00"; };

        for (auto other : {HrsLabel, MinsLabel, SecsLabel, TimeLeftCap, TimeLeftDisp,
                           TimeAfterAlarmCap, TimeAfterAlarmDisp, HrsBox, SecsBox}) {
            dirty();
            click(other);
            EXPECT_FALSE(cancelled()) << "a click on control " << other << " cancelled";
        }
        EXPECT_EQ(g_clicks, 0);

        dirty();
        click(CancelText, QPoint(20, 7));
        EXPECT_TRUE(cancelled());
        EXPECT_EQ(g_clicks, 2) << "the text takes a click through both of its routes";

        g_clicks = 0;
        dirty();
        click(MW, QPoint(150, 260));
        EXPECT_TRUE(cancelled());
        EXPECT_EQ(g_clicks, 1);

        // Far enough from the click before that its press is not a double click.
        QTest::qWait(QApplication::doubleClickInterval() + 100);
        g_clicks = 0;
        dirty();
        QTest::mouseDClick(window(), Qt::LeftButton, {}, QPoint(150, 260));
        EXPECT_TRUE(cancelled());
        EXPECT_EQ(g_clicks, 1) << "a double click cancels once";

        QTest::qWait(QApplication::doubleClickInterval() + 100);
        g_clicks = 0;
        dirty();
        QTest::mouseDClick(window(), Qt::LeftButton, {}, at(CancelText, QPoint(20, 7)));
        EXPECT_TRUE(cancelled());
        EXPECT_EQ(g_clicks, 2) << "a double click on the text is worth one click";
    });
}

// The user clicks into the minutes box while counting down and, a moment
// later, on the free area just right of that click: the second click cancels.
TEST(Program, CancelDuringACountdown) {
    runProgram([] {
        typeIntoFocus("0");
        typeIntoFocus("0");
        typeIntoFocus("5");
        ASSERT_TRUE(QTest::qWaitFor([] { return text(TimeLeftDisp) == "00:00:04"; }, 1500));

        const QPoint inBox = at(MinsBox, QPoint(37, 12));  // the box is 40 wide
        click(MinsBox, QPoint(37, 12));
        EXPECT_EQ(focused(), widget(MinsBox));
        EXPECT_EQ(text(TimeLeftCap), "Time Left") << "a click in a box cancelled";
        QTest::qWait(200);
        clickSoonAfter(inBox + QPoint(4, 0), 200);

        EXPECT_EQ(focused(), widget(HrsBox));
        for (auto label : {TimeLeftDisp, TimeLeftCap, TimeAfterAlarmDisp, TimeAfterAlarmCap}) {
            EXPECT_EQ(text(label), "");
        }
        EXPECT_EQ(back(TimeLeftDisp), kGrey);
        for (auto box : {HrsBox, MinsBox, SecsBox}) EXPECT_EQ(text(box), "00");

        // No tick follows.
        QTest::qWait(2500);
        EXPECT_EQ(text(TimeLeftDisp), "");
        EXPECT_EQ(text(TimeLeftCap), "");
        EXPECT_EQ(back(TimeLeftDisp), kGrey);
    });
}

TEST(Program, BoxesAreNavyOnWhiteAndTextsHaveTheirFonts) {
    runProgram([] {
        for (auto box : {HrsBox, MinsBox, SecsBox}) {
            EXPECT_EQ(widget(box)->palette().color(QPalette::Text), kNavyColour);
            EXPECT_EQ(widget(box)->palette().color(QPalette::Base), kWhiteColour);
            EXPECT_TRUE(containsColour(widget(box)->grab().toImage(), kNavyColour))
                << "box " << box << " draws no navy text";
        }
        struct Expected {
            toolkit::ControlId control;
            int points;
            bool bold;
        };
        for (Expected e : {Expected{HrsBox, 12, true}, {MinsBox, 12, true}, {SecsBox, 12, true},
                           {TimeLeftDisp, 12, true}, {TimeAfterAlarmDisp, 12, true},
                           {HrsLabel, 10, true}, {MinsLabel, 10, true}, {SecsLabel, 10, true},
                           {CancelText, 10, true}, {TimeLeftCap, 10, false},
                           {TimeAfterAlarmCap, 10, false}}) {
            const QFont font = widget(e.control)->font();
            const QFontInfo used(font);
            EXPECT_EQ(font.family(), "Arial") << "control " << e.control;
            EXPECT_EQ(used.pointSize(), e.points) << "control " << e.control;
            EXPECT_EQ(used.bold(), e.bold) << "control " << e.control;
        }
    });
}

TEST(Program, EnterWalksTheBoxesFromTheFocusedOne) {
    runProgram([] {
        QTest::keyClick(focused(), Qt::Key_Return);
        EXPECT_EQ(focused(), widget(MinsBox));
        QTest::keyClick(focused(), Qt::Key_Return);
        EXPECT_EQ(focused(), widget(SecsBox));
        QTest::keyClick(focused(), Qt::Key_Return);
        EXPECT_EQ(focused(), widget(HrsBox));
        EXPECT_FALSE(toolkit::qt::widgetOf(MW) == nullptr);

        QTest::keyClick(focused(), Qt::Key_Return, Qt::ShiftModifier);
        EXPECT_EQ(focused(), widget(HrsBox));

        click(MinsBox);
        EXPECT_EQ(focused(), widget(MinsBox));
        QTest::keyClick(focused(), Qt::Key_Return);
        EXPECT_EQ(focused(), widget(SecsBox));
        // Three Enters and none started a countdown: the boxes read 0.
        QTest::qWait(1200);
        EXPECT_EQ(text(TimeLeftDisp), "");
    });
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
