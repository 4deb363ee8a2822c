// A 200 MB WAV file, about 20 minutes of sound: play() still returns at once,
// the program neither crashes nor stalls, and either the sound reaches the
// sound server or the default sound rings.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "sink_recorder.h"
#include "toolkit/sound.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using soundtest::Clock;

constexpr std::uint32_t kRate = 44100;
constexpr std::uint16_t kChannels = 2;
constexpr double kToneHz = 1000.0;  // ten whole periods in 441 frames
constexpr std::uint32_t kDataBytes = 200u * 1000u * 1000u;

std::atomic<int> g_rings{0};
void countRing() { ++g_rings; }

double millisecondsSince(Clock::time_point start, Clock::time_point end = Clock::now()) {
    return std::chrono::duration<double, std::milli>(end - start).count();
}

void putLE(std::string& bytes, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xff);
}

// A canonical 16-bit PCM WAV file of a steady tone with kDataBytes of samples.
void writeHugeTone(const fs::path& path) {
    const std::uint16_t blockAlign = kChannels * 2;
    std::string header = "RIFF";
    putLE(header, 36 + kDataBytes, 4);
    header += "WAVEfmt ";
    putLE(header, 16, 4);
    putLE(header, 1, 2);  // PCM
    putLE(header, kChannels, 2);
    putLE(header, kRate, 4);
    putLE(header, kRate * blockAlign, 4);
    putLE(header, blockAlign, 2);
    putLE(header, 16, 2);
    header += "data";
    putLE(header, kDataBytes, 4);

    // 441 frames repeat exactly; a block of many of them is written over and over.
    std::string period;
    for (int n = 0; n < 441; ++n) {
        const double v = 0.5 * std::sin(2 * std::numbers::pi * kToneHz * n / kRate);
        const auto sample = static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(v * 32767)));
        for (int c = 0; c < kChannels; ++c) putLE(period, sample, 2);
    }
    std::string block;
    while (block.size() < (1u << 20)) block += period;

    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << header;
    for (std::uint32_t written = 0; written < kDataBytes;) {
        const std::uint32_t n = std::min<std::uint32_t>(static_cast<std::uint32_t>(block.size()), kDataBytes - written);
        out.write(block.data(), n);
        written += n;
    }
    ASSERT_TRUE(out.good()) << "could not write " << path;
}

// The file lives in a directory of the test's own, removed however the test ends.
class HugeFile : public ::testing::Test {
protected:
    void SetUp() override {
        home_ = fs::current_path();
        dir_ = home_ / "huge_sound_file";
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        fs::current_path(dir_);
        sound::setDefaultSound(countRing);
    }
    void TearDown() override {
        sound::shutdown();
        sound::setDefaultSound(nullptr);
        fs::current_path(home_);
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    fs::path home_, dir_;
};

TEST_F(HugeFile, PlayReturnsAtOnceAndTheSoundPlaysOrTheDefaultRings) {
    writeHugeTone("huge.wav");
    ASSERT_EQ(fs::file_size("huge.wav"), 44u + kDataBytes);
    soundtest::SinkRecorder recorder;

    const Clock::time_point called = Clock::now();
    const bool found = sound::play("huge.wav");
    const double playMs = millisecondsSince(called);
    EXPECT_TRUE(found);
    // A functional bound: reading 200 MB on the caller's thread would take far longer.
    EXPECT_LT(playMs, 50) << "play() waited for the file";

    // Either outcome is fine; neither may take long.
    const Clock::time_point deadline = called + 20s;
    bool heard = false;
    while (!heard && g_rings == 0 && Clock::now() < deadline) {
        std::this_thread::sleep_for(20ms);
        heard = soundtest::toneSeconds(recorder.soFar(), kToneHz) >= 0.2;
    }
    const double outcomeMs = millisecondsSince(called);
    EXPECT_TRUE(heard || g_rings > 0) << "neither the sound nor the default sound within 20 s";

    const Clock::time_point shutdownCalled = Clock::now();
    sound::shutdown();
    const double shutdownMs = millisecondsSince(shutdownCalled);
    EXPECT_FALSE(sound::deviceOpen());
    EXPECT_LT(shutdownMs, 2000) << "stopping the sound took long";
    recorder.stop();

    std::cout << "play() returned after " << playMs << " ms; "
              << (heard ? "the tone reached the sink" : "the default sound rang") << " after " << outcomeMs
              << " ms; shutdown() took " << shutdownMs << " ms\n";
    RecordProperty("play_return_ms", std::to_string(playMs));
    RecordProperty("outcome_ms", std::to_string(outcomeMs));
}

}  // namespace
