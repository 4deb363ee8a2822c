// The countdown's state: five counters and the control identifiers shared by
// the handlers, and the fixed numbers they work with. The state machine (Idle,
// Counting, Ringing) is not held in a variable: it is which of the main
// window's two timers runs.
#pragma once

#include <cstdint>

#include "toolkit/toolkit.h"

namespace countdown {

// Values last read from the boxes by Enter in the seconds box.
extern std::int32_t hours;
extern std::int32_t minutes;
extern std::int32_t seconds;
// Remaining seconds of the countdown.
extern std::int32_t timeLeft;
// Seconds since the alarm, in steps of kRepeatStep.
extern std::int32_t timeAfterAlarm;

// Control identifiers, set once by startUp (window.h) and kept for the
// program's lifetime.
extern toolkit::ControlId MW;
extern toolkit::ControlId CancelText;
extern toolkit::ControlId TimeLeftCap;
extern toolkit::ControlId TimeLeftDisp;
extern toolkit::ControlId TimeAfterAlarmCap;
extern toolkit::ControlId TimeAfterAlarmDisp;
extern toolkit::ControlId HrsBox;
extern toolkit::ControlId MinsBox;
extern toolkit::ControlId SecsBox;
extern toolkit::ControlId HrsLabel;
extern toolkit::ControlId MinsLabel;
extern toolkit::ControlId SecsLabel;

// A box value above its limit counts as 0.
constexpr std::int32_t kMaxHours = 99;
constexpr std::int32_t kMaxMinutes = 59;
constexpr std::int32_t kMaxSeconds = 59;

// The main window's two timers.
constexpr int kCountdownTimer = 10;
constexpr int kCountdownPeriodMs = 1000;
constexpr int kRepeatTimer = 20;
constexpr int kRepeatPeriodMs = 5000;
constexpr std::int32_t kRepeatStep = 5;  // seconds added per alarm repeat

// Character code of Enter.
constexpr int kEnter = 13;

constexpr toolkit::Colour kLightGrey = toolkit::rgb(224, 224, 224);
constexpr toolkit::Colour kWhite = toolkit::rgb(255, 255, 255);
constexpr toolkit::Colour kNavy = toolkit::rgb(0, 0, 128);

// Sets all five counters to 0.
void resetCounters();

}  // namespace countdown
