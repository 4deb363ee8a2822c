/*
 * Holds the counters the handlers share, zero from program start, and clears them together on
 * request.
 */
#include "countdown/state.h"

namespace countdown {

std::int32_t hours = 0;
std::int32_t minutes = 0;
std::int32_t seconds = 0;
std::int32_t timeLeft = 0;
std::int32_t timeAfterAlarm = 0;

void resetCounters() {
    hours = 0;
    minutes = 0;
    seconds = 0;
    timeLeft = 0;
    timeAfterAlarm = 0;
}

}  // namespace countdown
