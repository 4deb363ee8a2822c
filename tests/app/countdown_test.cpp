// Enter in the seconds box, the ticks and the alarm, and the reset, on the
// fake toolkit's virtual clock.
#include <cstdint>

#include "app_fixture.h"
#include "countdown/display.h"

namespace {

using namespace countdown;
using Strings = std::vector<std::string>;
// The most negative 32-bit value. It is written as a subtraction because 2147483648 does not fit
// an int, so negating that literal would give a wider type.
constexpr std::int32_t kLowest = -2147483647 - 1;

// ---- Starting a countdown ----

TEST_F(AppTest, EnterStopsTimersReadsBoxesAndStartsTheTick) {
    // enter() clears the recorded calls just before it types character 13, so the list below holds
    // what Enter alone caused, not the writes that filled the boxes.
    enter("0", "1", "30");
    expectCalls((Strings{
        "stopTimer(MW, 20)",
        "stopTimer(MW, 10)",
        "readText(HrsBox)",
        "readText(MinsBox)",
        "readText(SecsBox)",
        "startTimer(MW, 10, 1000)",
        R"(setText(TimeAfterAlarmDisp, ""))",
        R"(setText(TimeAfterAlarmCap, ""))",
        "setBackColour(TimeAfterAlarmDisp, 0xE0E0E0)",
    }));
    // 1 * 60 + 30 = 90. The virtual clock has not moved yet, so no tick has taken a second off.
    EXPECT_EQ(timeLeft, 90);
    EXPECT_EQ(mode(), Mode::Counting);
    // The box keeps the text typed; the focus wraps to the hours box.
    EXPECT_EQ(fake::text(SecsBox), "30");
    // The move shows only here: the fake changes the focus for a plain Enter without recording a
    // setFocus call.
    EXPECT_EQ(fake::focus(), HrsBox);
}

TEST_F(AppTest, OtherCharactersOnlyClearTheSinceAlarmDisplay) {
    for (Mode before : {Mode::Idle, Mode::Counting, Mode::Ringing}) {
        // Each pass needs a fresh application, because timers, texts and recorded calls would
        // otherwise carry over from the state tested before it.
        SetUp();
        reach(before);
        // A value other than zero, so that the check for 0 below can fail if the keys do not reset
        // the count.
        timeAfterAlarm = 15;
        fake::typeChar(SecsBox, '7');
        fake::typeChar(SecsBox, 8);
        expectCalls((Strings{
            R"(setText(TimeAfterAlarmDisp, ""))",
            R"(setText(TimeAfterAlarmCap, ""))",
            "setBackColour(TimeAfterAlarmDisp, 0xE0E0E0)",
            R"(setText(TimeAfterAlarmDisp, ""))",
            R"(setText(TimeAfterAlarmCap, ""))",
            "setBackColour(TimeAfterAlarmDisp, 0xE0E0E0)",
        }));
        EXPECT_EQ(timeAfterAlarm, 0);
        // mode() also fails when timers 10 and 20 run together, so this catches a key that starts
        // one without stopping the other.
        EXPECT_EQ(mode(), before);
    }
}

TEST_F(AppTest, EnterMovesEveryStateByItsTotal) {
    for (Mode before : {Mode::Idle, Mode::Counting, Mode::Ringing}) {
        SetUp();
        reach(before);
        enter("0", "0", "5");
        EXPECT_EQ(mode(), Mode::Counting);
        EXPECT_EQ(timeLeft, 5);

        SetUp();
        reach(before);
        // Taken after reach(), since the text depends on the state: one tick into 30 s it is
        // 00:00:29, and when ringing it is 00:00:00.
        const std::string shown = fake::text(TimeLeftDisp);
        enter("00", "00", "00");
        EXPECT_EQ(mode(), Mode::Idle);
        EXPECT_EQ(timeLeft, 0);
        // The countdown display keeps what it showed.
        EXPECT_EQ(fake::text(TimeLeftDisp), shown);
    }
}

// Each box is cut towards zero, then a value above its limit counts as 0: 59.9 seconds give 59,
// but 60 seconds or 100 hours give 0. Negative values have no such limit and are summed as they
// are, so 1 minute and -5 seconds make 55. Text that is no number gives 0, while #A reads as 10
// and the quoted tab escape as 9. Hours of -1e20 must end at kLowest; multiplying kLowest by 3600
// in wrapping 32-bit arithmetic would give 0.
TEST_F(AppTest, BoxValuesAreTruncatedLimitedAndSummed) {
    // The digits alone come to 1e309, past the largest double, and so become infinity; the
    // exponent's factor 1e-400 is too small for a double and becomes zero.
    const std::string notANumber = "1" + std::string(309, '0') + "e-400";
    const struct {
        std::string h, m, s;
        std::int32_t total;
    } rows[] = {
        {"99", "59", "59", 99 * 3600 + 59 * 60 + 59},
        {"100", "0", "10", 10},
        {"0", "60", "30", 30},
        {"1", "0", "60", 3600},
        {"99.9", "0", "59.9", 99 * 3600 + 59},
        {"-0.5", "0", "3", 3},
        {"0", "1", "-5", 55},
        {"0", "0", "-5", -5},
        {"-7.9", "0", "0", -7 * 3600},
        {"1e20", "0", "9", 9},
        {"0", "1e20", "9", 9},
        {"0", "0", "1e309", 0},
        {"-1e20", "0", "0", kLowest},
        {"0", "-1e20", "0", kLowest},
        {"0", "0", "-1e20", kLowest},
        {"1", "0", "-1e20", kLowest + 3600},
        {"", " ", "abc", 0},
        {"#A", "'\\t'", "1e1", 10 * 3600 + 9 * 60 + 10},
        // Not a number (an infinity scaled by zero) counts as the lowest value.
        {notANumber, "0", "0", kLowest},
        {"0", "0", notANumber, kLowest},
    };
    for (const auto& row : rows) {
        SetUp();
        const std::string& h = row.h;
        enter(h, row.m, row.s);
        EXPECT_EQ(timeLeft, row.total) << h << " / " << row.m << " / " << row.s;
        // A total of zero or below, such as -5, is stored in timeLeft but must not start the tick.
        EXPECT_EQ(fake::timerRunning(MW, 10), row.total > 0) << h << " / " << row.m << " / " << row.s;
    }
}

TEST_F(AppTest, ShiftEnterStartsTooAndStaysInTheBox) {
    toolkit::setText(SecsBox, "4");
    toolkit::setFocus(SecsBox);
    // Typed directly because enter() sends Enter without a modifier, and only that plain Enter
    // moves the focus on.
    fake::typeChar(SecsBox, 13, toolkit::kShift);
    EXPECT_EQ(mode(), Mode::Counting);
    EXPECT_EQ(timeLeft, 4);
    EXPECT_EQ(fake::focus(), SecsBox);
}

TEST_F(AppTest, EnterDuringACountdownRestartsItsTicks) {
    enter("0", "0", "10");
    // Ticks fall at 1000, 2000 and 3000 ms, which leaves 7, and the next one is only 500 ms away.
    fake::advance(3500);
    EXPECT_EQ(fake::text(TimeLeftDisp), "00:00:07");
    fake::typeChar(SecsBox, 13);  // boxes unchanged: 10 s afresh
    // Had the old timer kept its rhythm, a tick would have come after 500 ms. The display still
    // shows 7 because the restart begins a whole new period.
    fake::advance(999);
    EXPECT_EQ(fake::text(TimeLeftDisp), "00:00:07");
    fake::advance(1);
    EXPECT_EQ(fake::text(TimeLeftDisp), "00:00:09");
}

// ---- Ticks and the alarm ----

TEST_F(AppTest, OneSecondCountdownRaisesTheAlarmOnItsOnlyTick) {
    enter("0", "0", "1");
    fake::clearCalls();
    fake::advance(999);
    // Starting a countdown gives no immediate tick; the first comes after a full period.
    EXPECT_TRUE(fake::callTexts().empty());
    fake::advance(1);
    expectCalls((Strings{
        R"(setText(TimeLeftCap, "Time Left"))",
        "setBackColour(TimeLeftDisp, 0xFFFFFF)",
        R"(setText(TimeLeftDisp, "00:00:00"))",
        "stopTimer(MW, 10)",
        "startTimer(MW, 20, 5000)",
        R"(playSoundFile("one.wav"))",
    }));
    EXPECT_EQ(mode(), Mode::Ringing);
}

TEST_F(AppTest, CountdownShowsEachSecondThenRings) {
    enter("0", "1", "5");  // 65 s
    for (int tick = 1; tick <= 65; ++tick) {
        fake::advance(1000);
        // The display is written after the second is taken off, so the first tick shows 64 and the
        // 65th shows zero, the same tick that raises the alarm.
        EXPECT_EQ(fake::text(TimeLeftDisp), timeText(65 - tick));
        EXPECT_EQ(fake::text(TimeLeftCap), "Time Left");
        EXPECT_EQ(fake::backColour(TimeLeftDisp), kWhite);
        EXPECT_EQ(mode(), tick < 65 ? Mode::Counting : Mode::Ringing) << "tick " << tick;
    }
    EXPECT_EQ(fake::sounds(), Strings{"one.wav"});
    // Display stays at 00:00:00 on white through the repeats.
    fake::advance(20000);
    // 20 s cover four repeats of timer 20, none of which may touch the countdown display.
    EXPECT_EQ(fake::text(TimeLeftDisp), "00:00:00");
    EXPECT_EQ(fake::backColour(TimeLeftDisp), kWhite);
}

TEST_F(AppTest, LargestTotalFirstShows995958) {
    // 99 * 3600 + 59 * 60 + 59 = 359999. Enter does not write the countdown display, so the full
    // total never appears and the first text is one second lower.
    enter("99", "59", "59");
    fake::advance(1000);
    EXPECT_EQ(fake::text(TimeLeftDisp), "99:59:58");
}

TEST_F(AppTest, RepeatsPlayThenCountUpInFiveSecondSteps) {
    enter("0", "0", "1");
    fake::advance(1000);
    // The alarm tick only starts timer 20; the time since the alarm stays blank until the first
    // repeat.
    EXPECT_EQ(fake::text(TimeAfterAlarmDisp), "");
    fake::clearCalls();
    fake::advance(4999);
    EXPECT_TRUE(fake::callTexts().empty());
    fake::advance(1);
    expectCalls((Strings{
        R"(playSoundFile("two.wav"))",
        R"(setText(TimeAfterAlarmCap, "Time After Alarm"))",
        "setBackColour(TimeAfterAlarmDisp, 0xFFFFFF)",
        R"(setText(TimeAfterAlarmDisp, "00:00:05"))",
    }));
    const struct {
        int repeat;
        const char* text;
    } checks[] = {{2, "00:00:10"}, {12, "00:01:00"}, {720, "01:00:00"}, {72000, "100:00:00"}};
    // The first repeat has already run above, so the loop advances only by the difference: 1 more
    // for repeat 2, then 10 more for repeat 12.
    int done = 1;
    for (const auto& check : checks) {
        fake::advance(std::int64_t{5000} * (check.repeat - done));
        done = check.repeat;
        EXPECT_EQ(fake::text(TimeAfterAlarmDisp), check.text) << "repeat " << check.repeat;
        // Five seconds a repeat: 720 repeats make 3600 s, and 72000 make 360000 s, where the hours
        // grow to three digits instead of wrapping.
        EXPECT_EQ(timeAfterAlarm, 5 * check.repeat);
    }
    // One one.wav from the alarm itself, then one two.wav for each repeat.
    EXPECT_EQ(fake::sounds().size(), 1u + 72000u);
    EXPECT_EQ(fake::backColour(TimeAfterAlarmCap), kLightGrey);
}

TEST_F(AppTest, DigitDuringRepeatsRestartsTheSinceAlarmCount) {
    enter("0", "0", "1");
    fake::advance(1000 + 3 * 5000);
    EXPECT_EQ(fake::text(TimeAfterAlarmDisp), "00:00:15");
    fake::typeChar(SecsBox, '3');
    EXPECT_EQ(fake::text(TimeAfterAlarmDisp), "");
    EXPECT_EQ(fake::text(TimeAfterAlarmCap), "");
    EXPECT_EQ(fake::backColour(TimeAfterAlarmDisp), kLightGrey);
    EXPECT_EQ(mode(), Mode::Ringing);
    // The digit resets the count but leaves timer 20 running. It was typed right on a repeat, so
    // the next is a full 5000 ms away and counts from zero to 5.
    fake::advance(5000);
    EXPECT_EQ(fake::text(TimeAfterAlarmDisp), "00:00:05");
}

TEST_F(AppTest, OtherTimersAndStrayTicksChangeNothingOrNoAlarm) {
    enter("0", "0", "30");
    fake::clearCalls();
    // The handler is called directly, without the clock, with identifiers close to 10 and 20 but
    // equal to neither.
    for (int id : {0, 11, 19, 21, -10}) MW_onTimer(MW, toolkit::EventKind::Timer, {id});
    // An empty parameter list must be ignored too, not read for its first element.
    MW_onTimer(MW, toolkit::EventKind::Timer, {});
    EXPECT_TRUE(fake::callTexts().empty());
    EXPECT_EQ(timeLeft, 30);

    // A countdown tick that finds nothing left counts on below zero, no alarm.
    timeLeft = 0;
    MW_onTimer(MW, toolkit::EventKind::Timer, {10});
    // The alarm belongs to the tick that brings the count to exactly zero, so going from 0 to -1
    // passes it by and timer 10 keeps running.
    EXPECT_EQ(timeLeft, -1);
    EXPECT_EQ(fake::text(TimeLeftDisp), "00:00:-1");
    EXPECT_EQ(mode(), Mode::Counting);
    EXPECT_TRUE(fake::sounds().empty());
}

// ---- Cancel and reset ----

const Strings kCancelCalls = {
    "stopTimer(MW, 20)",
    "stopTimer(MW, 10)",
    "setFocus(HrsBox)",
    "setBackColour(TimeLeftDisp, 0xE0E0E0)",
    "setBackColour(TimeAfterAlarmDisp, 0xE0E0E0)",
    R"(setText(TimeLeftDisp, ""))",
    R"(setText(TimeLeftCap, ""))",
    R"(setText(TimeAfterAlarmDisp, ""))",
    R"(setText(TimeAfterAlarmCap, ""))",
    R"(setText(HrsBox, "00"))",
    R"(setText(MinsBox, "00"))",
    R"(setText(SecsBox, "00"))",
};

TEST_F(AppTest, CancelResetsFromEveryState) {
    for (Mode before : {Mode::Idle, Mode::Counting, Mode::Ringing}) {
        SetUp();
        reach(before);
        // One repeat fills the time since the alarm, so the reset has a text and a white
        // background to clear.
        if (before == Mode::Ringing) fake::advance(5000);
        toolkit::setText(MinsBox, "12");
        toolkit::setFocus(SecsBox);
        fake::clearCalls();
        // One click on the text reaches the handler twice; the result is that of one.
        fake::click(CancelText, {0});
        fake::click(CancelText);
        Strings twice = kCancelCalls;
        twice.insert(twice.end(), kCancelCalls.begin(), kCancelCalls.end());
        expectCalls(twice);

        EXPECT_EQ(mode(), Mode::Idle);
        for (auto box : {HrsBox, MinsBox, SecsBox}) EXPECT_EQ(fake::text(box), "00");
        for (auto label : {TimeLeftDisp, TimeLeftCap, TimeAfterAlarmDisp, TimeAfterAlarmCap}) {
            EXPECT_EQ(fake::text(label), "");
        }
        EXPECT_EQ(fake::backColour(TimeLeftDisp), kLightGrey);
        EXPECT_EQ(fake::backColour(TimeAfterAlarmDisp), kLightGrey);
        EXPECT_EQ(fake::focus(), HrsBox);

        // clearCalls() does not empty the list of sounds, and ringing has already added some, so
        // the count is compared with this one instead of with zero.
        const std::size_t soundsBefore = fake::sounds().size();
        fake::clearCalls();
        fake::advance(60000);
        EXPECT_TRUE(fake::callTexts().empty());
        EXPECT_EQ(fake::sounds().size(), soundsBefore);
    }
}

TEST_F(AppTest, ClickOnTheWindowCancelsAndCountersAreKept) {
    enter("0", "1", "0");
    fake::advance(18000);
    fake::clearCalls();
    fake::click(MW);
    expectCalls(kCancelCalls);
    // 60 - 18 = 42: cancelling stops the timers and clears the displays but leaves the counters at
    // their last values.
    EXPECT_EQ(timeLeft, 42);
    EXPECT_EQ(minutes, 1);
}

TEST_F(AppTest, EnterRightAfterCancelStartsNothing) {
    enter("0", "0", "9");
    fake::click(CancelText);
    // Cancel has written 00 into all three boxes, so this Enter reads a total of 0.
    fake::typeChar(SecsBox, 13);
    EXPECT_EQ(mode(), Mode::Idle);
    fake::advance(10000);
    EXPECT_EQ(fake::text(TimeLeftDisp), "");

    // Fresh values run from those values alone.
    fake::typeText(SecsBox, "3");
    // The typed digit lands after the 00 that cancel left, and 003 still reads as 3.
    EXPECT_EQ(fake::text(SecsBox), "003");
    fake::typeChar(SecsBox, 13);
    fake::advance(1000);
    EXPECT_EQ(fake::text(TimeLeftDisp), "00:00:02");
}

// ---- Hours and minutes keys ----

TEST_F(AppTest, HoursAndMinutesKeysOnlyTypeAndMoveTheFocus) {
    reach(Mode::Ringing);
    fake::advance(5000);
    const std::int32_t since = timeAfterAlarm;
    fake::clearCalls();
    toolkit::setFocus(HrsBox);
    fake::typeText(HrsBox, "1");
    fake::typeChar(HrsBox, 8);
    fake::typeChar(HrsBox, 13);
    EXPECT_EQ(fake::focus(), MinsBox);
    fake::typeText(MinsBox, "5");
    fake::typeChar(MinsBox, 13, toolkit::kShift);
    EXPECT_EQ(fake::focus(), MinsBox);
    fake::typeChar(MinsBox, 13);
    EXPECT_EQ(fake::focus(), SecsBox);
    // The one call is the test's own setFocus above. The keys in these two boxes reach no toolkit
    // call, so the ringing and its count go on undisturbed.
    expectCalls(Strings{"setFocus(HrsBox)"});
    EXPECT_EQ(timeAfterAlarm, since);
    EXPECT_EQ(fake::text(TimeAfterAlarmDisp), "00:00:05");
    EXPECT_EQ(mode(), Mode::Ringing);
}

}  // namespace
