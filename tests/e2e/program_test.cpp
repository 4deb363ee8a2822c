// The whole program on real widgets, driven only by key and mouse events as
// a user would drive it, in real time, with its sounds reaching a real sound
// server.
#include <gtest/gtest.h>

#include <QApplication>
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
// closes the window when it is done, whatever the scenario asserted.
void runProgram(const std::function<void()>& scenario) {
    QTimer::singleShot(0, [&] {
        struct Closer {
            ~Closer() { widget(MW)->close(); }
        } closer;
        QVERIFY(QTest::qWaitForWindowActive(widget(MW)));
        scenario();
    });
    startUp();
}

// Types into the box that has the focus: select all, the text, then a key.
void typeIntoFocus(const char* value, Qt::Key then = Qt::Key_Return) {
    QTest::keyClick(focused(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(focused(), value);
    QTest::keyClick(focused(), then);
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

        QVERIFY(QTest::qWaitFor([] { return text(TimeLeftDisp) == "00:00:01"; }, 1500));
        EXPECT_EQ(text(TimeLeftCap), "Time Left");
        EXPECT_EQ(back(TimeLeftDisp), kWhiteColour);
        QVERIFY(QTest::qWaitFor([] { return text(TimeLeftDisp) == "00:00:00"; }, 1500));
        const auto alarm = soundtest::Clock::now();
        EXPECT_GT(alarm - entered, 1800ms);
        EXPECT_EQ(text(TimeAfterAlarmDisp), "");

        QVERIFY(QTest::qWaitFor([] { return text(TimeAfterAlarmDisp) == "00:00:05"; }, 5500));
        const auto repeat = soundtest::Clock::now();
        EXPECT_GT(repeat - alarm, 4800ms);
        EXPECT_EQ(text(TimeAfterAlarmCap), "Time After Alarm");
        EXPECT_EQ(back(TimeAfterAlarmDisp), kWhiteColour);
        QTest::qWait(400);  // let two.wav reach the sink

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
        QTest::mouseDClick(window(), Qt::LeftButton, {}, QPoint(150, 260));
        EXPECT_EQ(g_clicks, 1) << "a double click cancels once";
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
