// Reading a box's text as a number: one table of texts and what they read as.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include "countdown/display.h"

namespace {

using countdown::readBoxNumber;
using countdown::readValue;
using countdown::ReadStatus;

constexpr double kInf = std::numeric_limits<double>::infinity();

struct Row {
    std::string text;
    double number;
};

std::string ones(char c, int n) { return std::string(static_cast<std::size_t>(n), c); }

// Expected values worked out step by step as written, each step rounded:
// a fraction's digits added one term at a time over a running divisor ...
double summedFraction(const std::string& digits) {
    double value = 0.0;
    double divisor = 10.0;
    for (char digit : digits) {
        value += (digit - '0') / divisor;
        divisor *= 10.0;
    }
    return value;
}

// ... and an exponent above 308 applied as 1e308, then one ten per unit.
double scaledAbove308(double value, int exponent) {
    value *= 1e308;
    for (int i = 308; i < exponent; ++i) value *= 10.0;
    return value;
}

TEST(BoxNumber, ReadsEachWrittenForm) {
    const Row rows[] = {
        {"", 0},
        {" \t\n\r ", 0},
        {" 12", 12},
        {"\t12", 12},
        {"\n12", 12},
        {"\r12", 12},
        {"\r\n \t-12", -12},
        {"\f12", 0},
        {"\v12", 0},
        {"\xA0" "12", 0},
        {"12abc", 12},
        {"12 34", 12},
        {"1,5", 1},
        {"00:05", 0},
        {"007", 7},
        {"0x10", 0},
        {"-5", -5},
        {"+5", 5},
        {"- 5", 0},
        {"--5", 0},
        {"+-5", 0},
        {"-", 0},
        {"#1F", 31},
        {"#1f", 1},
        {"#ff", 0},
        {"-#10", -16},
        {"#1E5", 485},
        {"#1.5", 1},
        {"#", 0},
        // Beyond 64 bits, gathered in doubles: 16^16 exactly, not a wrapped 0,
        // and seventeen F digits rounding up to 2^68.
        {std::string("#1").append(16, '0'), std::ldexp(1.0, 64)},
        {"#FFFFFFFFFFFFFFFFF", std::ldexp(1.0, 68)},
        {std::string("-#1").append(20, '0'), -std::ldexp(1.0, 80)},
        {"1.5", 1.5},
        {".5", 0.5},
        {"5.", 5},
        {".", 0},
        {"-.", 0},
        {"1e2", 100},
        {"1E2", 100},
        {"5.e1", 50},
        {"1.5e1", 15},
        {"15e-1", 1.5},
        {"1e", 0},
        {"1e+", 0},
        {"12e-", 0},
        {"2.5e", 0},
        {"1ex", 0},
        {"1 e2", 1},
        {"1e2.5", 100},
        {"99999999999", 99999999999.0},
        // Fractions past 22 digits, where the running divisor is no longer
        // the platform's power of ten.
        {std::string("0.").append(22, '0').append("1"), summedFraction(ones('0', 22) + "1")},
        {std::string("0.").append(39, '0').append("1"), summedFraction(ones('0', 39) + "1")},
        // A value below 1 scaled past 1e308 in steps comes back into range.
        {std::string("0.").append(300, '0').append("1e600"),
         scaledAbove308(summedFraction(ones('0', 300) + "1"), 600)},
        {"1e309", kInf},
        {"-1e309", -kInf},
        {"1e-400", 0},
        {std::string("1").append(309, '0'), kInf},
        {"'A'", 65},
        {"'5'", 53},
        {"' '", 32},
        {"'\"'", 34},
        {"'\\n'", 10},
        {"'\\t'", 9},
        {"'\\r'", 13},
        {"'\\''", 39},
        {"'\\\"'", 34},
        {"'\\\\'", 92},
        {"'\xE9'", 233},  // bytes above 127 read unsigned
        {"'\xFF'", 255},
        {"'\x80'", 128},
        {"'\\'", 0},
        {"'\\q'", 0},
        {"''", 0},
        {"'ab'", 0},
        {"'", 0},
        {"'a", 0},
        {"\"12\"", 0},
        {"{12}", 0},
        {"{", 0},
        {"abc", 0},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(readBoxNumber(row.text), row.number) << "text: \"" << row.text << "\"";
    }
}

TEST(BoxNumber, FractionIsSummedDigitByDigit) {
    // Adding one term per digit ends in a different last bit than a correctly
    // rounded conversion of the same digits would.
    const double nextAboveTen = std::nextafter(10.0, kInf);
    const double twoUlpsBelowTwo = std::nextafter(std::nextafter(2.0, 0.0), 0.0);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(readBoxNumber("9." + ones('9', 15))),
              std::bit_cast<std::uint64_t>(nextAboveTen));
    EXPECT_EQ(std::bit_cast<std::uint64_t>(readBoxNumber("1." + ones('9', 16))),
              std::bit_cast<std::uint64_t>(twoUlpsBelowTwo));
}

TEST(BoxNumber, InfinityTimesVanishingPowerIsNotANumber) {
    EXPECT_TRUE(std::isnan(readBoxNumber("1" + ones('0', 309) + "e-400")));
    // Exponents far beyond any effect, with more digits than any integer holds.
    EXPECT_EQ(readBoxNumber("1e" + ones('9', 40)), kInf);
    EXPECT_EQ(readBoxNumber("1e-" + ones('9', 40)), 0.0);
    EXPECT_EQ(readBoxNumber("2e1000"), kInf);
}

TEST(BoxNumber, StatusTellsValueMalformedAndEmpty) {
    EXPECT_EQ(readValue("7").status, ReadStatus::Value);
    EXPECT_EQ(readValue("'x'").status, ReadStatus::Value);
    EXPECT_EQ(readValue("1e").status, ReadStatus::Malformed);
    EXPECT_EQ(readValue("abc").status, ReadStatus::Malformed);
    EXPECT_EQ(readValue(" \t").status, ReadStatus::Empty);
    EXPECT_EQ(readValue("").status, ReadStatus::Empty);
}

TEST(BoxNumber, AnyBytesReadSafelyAndTheSameEveryTime) {
    // Random texts over all 256 byte values, weighted towards the characters
    // the reader acts on, and cut at every length.
    std::mt19937 random(12345);
    const std::string interesting = "0123456789+-.#eE'\\\"{ \t\r\nABCDEFnrtx";
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        const int length = static_cast<int>(random() % 24);
        for (int i = 0; i < length; ++i) {
            text += (random() % 2) ? interesting[random() % interesting.size()]
                                   : static_cast<char>(random() % 256);
        }
        const double first = readBoxNumber(text);
        const double second = readBoxNumber(text);
        EXPECT_EQ(std::bit_cast<std::uint64_t>(first), std::bit_cast<std::uint64_t>(second));
    }
    // A value in a text with an embedded NUL byte ends at the NUL.
    EXPECT_EQ(readBoxNumber(std::string("12\0" "3", 4)), 12);
    EXPECT_EQ(readBoxNumber(std::string("'\0'", 3)), 0.0);
}

}  // namespace
