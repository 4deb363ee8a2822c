#include "countdown/display.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "countdown/state.h"
#include "toolkit/toolkit.h"

namespace countdown {

std::string timeText(std::int32_t count) {
    // Dividing is the same as taking 3600, then 60, away while the rest is
    // large enough; a negative count takes nothing away.
    std::int32_t rest = count;
    std::int32_t h = 0;
    std::int32_t m = 0;
    if (rest >= 3600) {
        h = rest / 3600;
        rest -= h * 3600;
    }
    if (rest >= 60) {
        m = rest / 60;
        rest -= m * 60;
    }
    char text[40];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", static_cast<int>(h),
                  static_cast<int>(m), static_cast<int>(rest));
    return text;
}

namespace {

// One character of look-ahead over the text; past its end is "no character".
class Cursor {
public:
    explicit Cursor(std::string_view text) : m_text(text) {}
    bool atEnd() const { return m_pos >= m_text.size(); }
    // The current character, or -1 at the end.
    int peek() const { return atEnd() ? -1 : static_cast<unsigned char>(m_text[m_pos]); }
    void next() { ++m_pos; }

private:
    std::string_view m_text;
    std::size_t m_pos = 0;
};

constexpr ReadResult kMalformed{ReadStatus::Malformed, 0.0};

bool isDecimal(int c) { return c >= '0' && c <= '9'; }

int hexDigit(int c) {
    if (isDecimal(c)) return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Multiplies by ten to the power of a whole exponent: exact for 0 to 4, the
// platform's power of ten up to 308, and beyond that 1e308 followed by one
// factor of ten per unit, at most up to 1000.
double scale(double value, long exponent) {
    static constexpr double kExact[] = {1.0, 10.0, 100.0, 1000.0, 10000.0};
    if (exponent >= 0 && exponent <= 4) return value * kExact[exponent];
    if (exponent <= 308) return value * std::pow(10.0, static_cast<double>(exponent));
    value *= 1e308;
    if (exponent > 1000) exponent = 1000;
    for (long i = 308; i < exponent; ++i) value *= 10.0;
    return value;
}

ReadResult readNumber(Cursor& in) {
    double sign = 1.0;
    if (in.peek() == '-') {
        sign = -1.0;
        in.next();
    } else if (in.peek() == '+') {
        in.next();
    }

    if (in.peek() == '#') {
        in.next();
        double value = 0.0;
        bool any = false;
        for (int d; (d = hexDigit(in.peek())) >= 0; in.next()) {
            value = value * 16.0 + d;
            any = true;
        }
        if (!any) return kMalformed;
        return {ReadStatus::Value, sign * value};
    }

    double value = 0.0;
    bool any = false;
    for (; isDecimal(in.peek()); in.next()) {
        value = value * 10.0 + (in.peek() - '0');
        any = true;
    }
    if (in.peek() == '.') {
        in.next();
        // One term per digit, added in turn: this fixes the last bit of a
        // long fraction, which a single correctly rounded conversion would not.
        double divisor = 10.0;
        for (; isDecimal(in.peek()); in.next()) {
            value += (in.peek() - '0') / divisor;
            divisor *= 10.0;
            any = true;
        }
    }
    if (!any) return kMalformed;
    value *= sign;

    if (in.peek() == 'e' || in.peek() == 'E') {
        in.next();
        long expSign = 1;
        if (in.peek() == '-') {
            expSign = -1;
            in.next();
        } else if (in.peek() == '+') {
            in.next();
        }
        if (!isDecimal(in.peek())) return kMalformed;
        // Far past any exponent that changes the result, the count stops
        // growing, so a long run of digits cannot overflow it.
        constexpr long kExponentCap = 1000000;
        long exponent = 0;
        for (; isDecimal(in.peek()); in.next()) {
            if (exponent < kExponentCap) exponent = exponent * 10 + (in.peek() - '0');
        }
        value = scale(value, expSign * exponent);
    }
    return {ReadStatus::Value, value};
}

ReadResult readQuotedCharacter(Cursor& in) {
    int code;
    if (in.peek() == '\\') {
        in.next();
        switch (in.peek()) {
            case 'n': code = '\n'; break;
            case 't': code = '\t'; break;
            case '\'': code = '\''; break;
            case '"': code = '"'; break;
            case '\\': code = '\\'; break;
            case 'r': code = '\r'; break;
            default: return kMalformed;
        }
    } else if (in.peek() == '\'' || in.atEnd()) {
        return kMalformed;
    } else {
        code = in.peek();
    }
    in.next();
    if (in.peek() != '\'') return kMalformed;
    return {ReadStatus::Value, static_cast<double>(code)};
}

}  // namespace

ReadResult readValue(std::string_view text) {
    Cursor in(text);
    while (in.peek() == ' ' || in.peek() == '\t' || in.peek() == '\n' || in.peek() == '\r') {
        in.next();
    }
    const int c = in.peek();
    if (isDecimal(c) || c == '-' || c == '+' || c == '.' || c == '#') return readNumber(in);
    if (c == '\'') {
        in.next();
        return readQuotedCharacter(in);
    }
    // A quoted string or a braced list: a value, but no number.
    if (c == '"' || c == '{') return {ReadStatus::Value, 0.0};
    if (in.atEnd()) return {ReadStatus::Empty, 0.0};
    return kMalformed;
}

double readBoxNumber(std::string_view text) { return readValue(text).value; }

void showTimeLeft() {
    const std::string text = timeText(timeLeft);
    toolkit::setText(TimeLeftCap, "Time Left");
    toolkit::setBackColour(TimeLeftDisp, kWhite);
    toolkit::setText(TimeLeftDisp, text);
}

void showTimeAfterAlarm() {
    // About 68 years of repeats fill the counter; from there it stands still
    // instead of overflowing.
    if (timeAfterAlarm <= std::numeric_limits<std::int32_t>::max() - kRepeatStep) {
        timeAfterAlarm += kRepeatStep;
    }
    const std::string text = timeText(timeAfterAlarm);
    toolkit::setText(TimeAfterAlarmCap, "Time After Alarm");
    toolkit::setBackColour(TimeAfterAlarmDisp, kWhite);
    toolkit::setText(TimeAfterAlarmDisp, text);
}

}  // namespace countdown
