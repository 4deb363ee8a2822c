// The program's own one.wav and two.wav, as the build wrote them beside the
// program.
#include "sink_recorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Builds a little-endian number from its last byte down to its first, so the bytes 44 AC 00 00
// give 0xAC44, which is 44100. The cast to unsigned char keeps a byte of 0x80 or more from
// spreading its sign over the higher bits.
std::uint32_t le(const std::string& bytes, std::size_t at, int size) {
    std::uint32_t v = 0;
    for (int i = size - 1; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
    return v;
}

// Checks the file is 16-bit PCM mono at 44100 Hz with a canonical header and
// gives its samples.
std::vector<std::int16_t> load(const std::string& name) {
    std::ifstream in(std::string(SOUNDS_DIR) + "/" + name, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), {}};
    std::vector<std::int16_t> samples;
    EXPECT_GE(bytes.size(), 44u) << name;
    // EXPECT_GE only records the failure, so this return is what keeps the header checks from
    // reading past the end. A file that cannot be opened gives no bytes and ends here as well.
    if (bytes.size() < 44) return samples;
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(le(bytes, 20, 2), 1u) << "PCM";
    EXPECT_EQ(le(bytes, 22, 2), 1u) << "mono";
    EXPECT_EQ(le(bytes, 24, 4), 44100u);
    EXPECT_EQ(le(bytes, 34, 2), 16u) << "bits";
    EXPECT_EQ(bytes.substr(36, 4), "data");
    EXPECT_EQ(le(bytes, 40, 4), bytes.size() - 44);
    for (std::size_t i = 44; i + 1 < bytes.size(); i += 2)
        samples.push_back(static_cast<std::int16_t>(le(bytes, i, 2)));
    return samples;
}

// Short, clearly audible, and no clicks: silent at both ends, no jumps.
void expectGentle(const std::vector<std::int16_t>& s) {
    // Guards front() and back() against an empty vector. A failure returns from this function
    // only; the calling test goes on.
    ASSERT_GT(s.size(), 100u);
    EXPECT_LT(s.size(), 2u * 44100) << "longer than 2 seconds";
    EXPECT_GT(soundtest::peak(s), 32767 / 4) << "too quiet";
    EXPECT_LT(std::abs(s.front()), 100);
    EXPECT_LT(std::abs(s.back()), 100);
    int largestStep = 0;
    for (std::size_t i = 1; i < s.size(); ++i) largestStep = std::max(largestStep, std::abs(s[i] - s[i - 1]));
    // A full-scale 880 Hz sine moves at most 2 * pi * 880 / 44100 * 32767, about 4108, between
    // samples, so a pure tone stays well below this limit.
    EXPECT_LT(largestStep, 8000) << "a jump between samples clicks";
}

TEST(ShippedSounds, OneIsATwoNoteChime) {
    std::vector<std::int16_t> one = load("one.wav");
    expectGentle(one);
    // E5 first, then C5.
    std::size_t high = soundtest::firstToneSample(one, 659.26), low = soundtest::firstToneSample(one, 523.25);
    // npos is the largest size_t, so without these two checks a missing low note would still
    // satisfy high < low.
    ASSERT_NE(high, soundtest::npos);
    ASSERT_NE(low, soundtest::npos);
    EXPECT_LT(high, low);
    EXPECT_GE(soundtest::toneSeconds(one, 523.25), 0.3);
}

TEST(ShippedSounds, TwoIsAShortBeepUnlikeOne) {
    std::vector<std::int16_t> two = load("two.wav");
    expectGentle(two);
    EXPECT_LE(two.size(), 44100u / 2) << "a beep, not a tune";
    EXPECT_GE(soundtest::toneSeconds(two, 880), 0.15);
    EXPECT_EQ(soundtest::toneSeconds(two, 659.26), 0);
    EXPECT_EQ(soundtest::toneSeconds(two, 523.25), 0);
}

}  // namespace
