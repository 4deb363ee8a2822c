/*
 * Builds the main window, registers the handlers and enters the main loop, after which everything
 * happens in those handlers. Enter in the seconds box turns the three box texts into timeLeft and
 * starts the countdown timer. The tick that brings timeLeft to zero swaps that timer for the
 * repeat timer, and a click on the window or the cancel label stops both. Each start follows a
 * stop of the other timer, so at most one of the two runs.
 */
#include "countdown/window.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "countdown/display.h"
#include "countdown/state.h"

namespace countdown {

using namespace toolkit;

namespace {

// Floor for box values and for timeLeft; limitBoxValue also returns it for NaN.
constexpr std::int32_t kLowest = std::numeric_limits<std::int32_t>::min();
const std::string kFace = "Arial";

}  // namespace

// The order matters: MW must exist before it is passed as parent, and the handlers must be in
// place before runMainWindow takes over.
void startUp() {
    resetCounters();

    MW = createControl(ControlKind::Window, "  Oru's Timer", kNoParent, kDefaultPosition,
                       kDefaultPosition, 195, 290, 0);
    CancelText = createControl(ControlKind::Label, "Click To Cancel", MW, 45, 10, 150, 15, 0);
    TimeLeftCap = createControl(ControlKind::Label, "", MW, 65, 150, 68, 20, 0);
    TimeLeftDisp = createControl(ControlKind::Label, "", MW, 60, 170, 68, 20, 0);
    TimeAfterAlarmCap = createControl(ControlKind::Label, "", MW, 45, 200, 100, 20, 0);
    TimeAfterAlarmDisp = createControl(ControlKind::Label, "", MW, 60, 220, 68, 20, 0);
    HrsBox = createControl(ControlKind::EntryBox, "00", MW, 75, 40, 40, 25, 0);
    MinsBox = createControl(ControlKind::EntryBox, "00", MW, 75, 75, 40, 25, 0);
    SecsBox = createControl(ControlKind::EntryBox, "00", MW, 75, 110, 40, 25, 0);
    HrsLabel = createControl(ControlKind::Label, "Hours", MW, 20, 43, 40, 25, 0);
    MinsLabel = createControl(ControlKind::Label, "Minutes", MW, 10, 79, 50, 25, 0);
    SecsLabel = createControl(ControlKind::Label, "Seconds", MW, 5, 115, 55, 25, 0);

    setControlFont(HrsBox, kFace, 12, kBold);
    setControlFont(MinsBox, kFace, 12, kBold);
    setControlFont(SecsBox, kFace, 12, kBold);
    setControlFont(HrsLabel, kFace, 10, kBold);
    setControlFont(MinsLabel, kFace, 10, kBold);
    setControlFont(SecsLabel, kFace, 10, kBold);
    setControlFont(CancelText, kFace, 10, kBold);
    setControlFont(TimeAfterAlarmCap, kFace, 10, kNormal);
    setControlFont(TimeLeftDisp, kFace, 12, kBold);
    setControlFont(TimeLeftCap, kFace, 10, kNormal);
    setControlFont(TimeAfterAlarmDisp, kFace, 12, kBold);

    setTextColour(HrsBox, kNavy);
    setTextColour(MinsBox, kNavy);
    setTextColour(SecsBox, kNavy);

    setBackColour(MW, kLightGrey);
    setBackColour(HrsLabel, kLightGrey);
    setBackColour(MinsLabel, kLightGrey);
    setBackColour(SecsLabel, kLightGrey);
    setBackColour(HrsBox, kWhite);
    setBackColour(MinsBox, kWhite);
    setBackColour(SecsBox, kWhite);
    setBackColour(TimeLeftCap, kLightGrey);
    setBackColour(TimeAfterAlarmCap, kLightGrey);
    setBackColour(TimeAfterAlarmDisp, kLightGrey);
    setBackColour(TimeLeftDisp, kLightGrey);
    setBackColour(CancelText, kLightGrey);

    setFocus(HrsBox);

    addHandler(MW, EventKind::Timer, MW_onTimer);
    addHandler(HrsBox, EventKind::KeyPress, KeyPress_HrsBox);
    addHandler(MinsBox, EventKind::KeyPress, KeyPress_MinsBox);
    addHandler(SecsBox, EventKind::KeyPress, KeyPress_SecsBox);
    addHandler({CancelText, MW}, EventKind::Click, onClick_Cancel);

    runMainWindow(MW);
}

void MW_onTimer(ControlId, EventKind, const Params& params) {
    if (params.empty()) return;
    const int timer = params[0];
    if (timer == kCountdownTimer) {
        // The guard keeps the decrement from overflowing, which is undefined for signed integers.
        if (timeLeft > kLowest) --timeLeft;
        showTimeLeft();
        // The new value is shown before this test, so a start at 3 shows 2, 1, 0 and rings on the
        // third tick.
        if (timeLeft == 0) {
            stopTimer(MW, kCountdownTimer);
            startTimer(MW, kRepeatTimer, kRepeatPeriodMs);
            playSoundFile("one.wav");
        }
    }
    if (timer == kRepeatTimer) {
        playSoundFile("two.wav");
        // Adds the step before showing it, so the first repeat, 5 s after the alarm, reads
        // 00:00:05.
        showTimeAfterAlarm();
    }
}

std::int32_t limitBoxValue(double value, std::int32_t limit) {
    if (std::isnan(value)) return kLowest;
    const double whole = std::trunc(value);
    if (whole > limit) return 0;
    if (whole < kLowest) return kLowest;
    return static_cast<std::int32_t>(whole);
}

void KeyPress_SecsBox(ControlId, EventKind, const Params& params) {
    if (!params.empty() && params[0] == kEnter) {
        stopTimer(MW, kRepeatTimer);
        stopTimer(MW, kCountdownTimer);

        const std::string hoursText = readText(HrsBox);
        const std::string minutesText = readText(MinsBox);
        const std::string secondsText = readText(SecsBox);
        hours = limitBoxValue(readBoxNumber(hoursText), kMaxHours);
        minutes = limitBoxValue(readBoxNumber(minutesText), kMaxMinutes);
        seconds = limitBoxValue(readBoxNumber(secondsText), kMaxSeconds);

        // Summed in 64 bits because hours at kLowest times 3600 does not fit in 32. The largest
        // total, 99:59:59, is 359999, so only the low end needs clamping.
        const std::int64_t total = std::int64_t{minutes} * 60 + seconds + std::int64_t{hours} * 60 * 60;
        timeLeft = total < kLowest ? kLowest : static_cast<std::int32_t>(total);
        // A zero or negative total leaves both timers stopped, so no alarm follows.
        if (timeLeft > 0) startTimer(MW, kCountdownTimer, kCountdownPeriodMs);
    }

    // Reached on every key press in this box, not only Enter, so typing also clears the
    // since-alarm display and its count.
    timeAfterAlarm = 0;
    setText(TimeAfterAlarmDisp, "");
    setText(TimeAfterAlarmCap, "");
    setBackColour(TimeAfterAlarmDisp, kLightGrey);
}

void KeyPress_HrsBox(ControlId, EventKind, const Params&) {}

void KeyPress_MinsBox(ControlId, EventKind, const Params&) {}

// The counters keep their values here; the next Enter recomputes timeLeft and zeroes
// timeAfterAlarm.
void onClick_Cancel(ControlId, EventKind, const Params&) {
    stopTimer(MW, kRepeatTimer);
    stopTimer(MW, kCountdownTimer);
    setFocus(HrsBox);
    setBackColour(TimeLeftDisp, kLightGrey);
    setBackColour(TimeAfterAlarmDisp, kLightGrey);
    setText(TimeLeftDisp, "");
    setText(TimeLeftCap, "");
    setText(TimeAfterAlarmDisp, "");
    setText(TimeAfterAlarmCap, "");
    setText(HrsBox, "00");
    setText(MinsBox, "00");
    setText(SecsBox, "00");
}

}  // namespace countdown
