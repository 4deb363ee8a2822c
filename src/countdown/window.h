// Building the main window and its controls, and the five event handlers.
#pragma once

#include <cstdint>

#include "countdown/state.h"  // the counters and control identifiers the handlers share
#include "toolkit/toolkit.h"

namespace countdown {

// Resets the counters, builds the window with its fonts, colours, focus and
// handlers, then shows it and runs the event loop until it is closed.
void startUp();

// Ticks of the countdown timer and of the alarm repeat.
void MW_onTimer(toolkit::ControlId control, toolkit::EventKind kind, const toolkit::Params& params);
// Enter in the seconds box starts a countdown; every character there clears
// the since-alarm display.
void KeyPress_SecsBox(toolkit::ControlId control, toolkit::EventKind kind,
                      const toolkit::Params& params);
// Typing in the hours and minutes boxes is left to the box and the Enter rule.
void KeyPress_HrsBox(toolkit::ControlId control, toolkit::EventKind kind,
                     const toolkit::Params& params);
void KeyPress_MinsBox(toolkit::ControlId control, toolkit::EventKind kind,
                      const toolkit::Params& params);
// A click on "Click To Cancel" or on a free part of the window: stop and reset.
void onClick_Cancel(toolkit::ControlId control, toolkit::EventKind kind,
                    const toolkit::Params& params);

// A box's number made whole (toward zero) and limited: above the limit gives
// 0, below the counter's range or not a number gives its lowest value.
std::int32_t limitBoxValue(double value, std::int32_t limit);

}  // namespace countdown
