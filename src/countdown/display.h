// What the window shows and what it reads: the time text of a count of
// seconds, the reading of a box's text as a number, and the two displays.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace countdown {

// "HH:MM:SS" of a count of seconds. Hours do not wrap (100 hours give
// "100:00:00"); a negative count, which no caller passes, lands wholly in the
// seconds field ("00:00:-75").
std::string timeText(std::int32_t count);

// Outcome of reading the first value of a text.
enum class ReadStatus {
    Value = 0,      // a value was read
    Malformed = 1,  // the text does not start with a readable value
    Empty = -1,     // nothing but blanks, tabs, line feeds and carriage returns
};

struct ReadResult {
    ReadStatus status;
    double value;  // 0 unless status is Value
};

// Reads the first value of a text: a decimal number with optional sign,
// fraction and exponent; '#' and capital hexadecimal digits; a character in
// single quotes (with \n \t \' \" \\ \r escapes) as its code. Whatever follows
// the value is ignored. A quoted string or braced list is a value that is no
// number and reads as 0.
ReadResult readValue(std::string_view text);

// The number a box's text holds; 0 when it holds none. Never fails.
double readBoxNumber(std::string_view text);

// Countdown display: caption "Time Left", white background, time text of timeLeft.
void showTimeLeft();

// Since-alarm display: adds one repeat step to timeAfterAlarm and shows it
// under "Time After Alarm" on white.
void showTimeAfterAlarm();

}  // namespace countdown
