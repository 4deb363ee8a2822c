/*
 * Defines the counters and control identifiers that the handlers share, all zero until startUp
 * creates the controls and Enter in the seconds box fills the counters.
 */
#include "countdown/state.h"

namespace countdown {

std::int32_t hours = 0;
std::int32_t minutes = 0;
std::int32_t seconds = 0;
std::int32_t timeLeft = 0;
std::int32_t timeAfterAlarm = 0;

toolkit::ControlId MW = 0;
toolkit::ControlId CancelText = 0;
toolkit::ControlId TimeLeftCap = 0;
toolkit::ControlId TimeLeftDisp = 0;
toolkit::ControlId TimeAfterAlarmCap = 0;
toolkit::ControlId TimeAfterAlarmDisp = 0;
toolkit::ControlId HrsBox = 0;
toolkit::ControlId MinsBox = 0;
toolkit::ControlId SecsBox = 0;
toolkit::ControlId HrsLabel = 0;
toolkit::ControlId MinsLabel = 0;
toolkit::ControlId SecsLabel = 0;

// Touches only the counters; the control identifiers and any running timer stay as they are.
void resetCounters() {
    hours = 0;
    minutes = 0;
    seconds = 0;
    timeLeft = 0;
    timeAfterAlarm = 0;
}

}  // namespace countdown
