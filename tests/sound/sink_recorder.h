// Records what reaches the test sound server's null sink, through the sink's
// monitor, with parec: 16-bit mono at 44100 Hz. And a few ways to look at a
// recording: is a tone of a given frequency in it, when, for how long.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace soundtest {

using Clock = std::chrono::steady_clock;
constexpr int kRecordRate = 44100;

class SinkRecorder {
public:
    // Starts parec on the monitor and waits until samples flow.
    SinkRecorder();
    ~SinkRecorder();
    SinkRecorder(const SinkRecorder&) = delete;
    SinkRecorder& operator=(const SinkRecorder&) = delete;

    // What has come so far, while recording.
    std::vector<std::int16_t> soFar() const;
    // Ends the recording; afterwards samples() and arrival() read it.
    void stop();
    const std::vector<std::int16_t>& samples() const { return m_samples; }
    // When sample i came out of parec (to within one read).
    Clock::time_point arrival(std::size_t i) const;

private:
    void readAll();

    pid_t m_pid = -1;
    int m_fd = -1;
    std::thread m_reader;
    mutable std::mutex m_mutex;
    std::vector<std::int16_t> m_samples;
    // After each read: how many samples had come, and when.
    std::vector<std::pair<std::size_t, Clock::time_point>> m_reads;
};

// The recording cut into 10 ms windows; true where the window is clearly
// audible and the tone of the given frequency carries most of its energy.
std::vector<bool> toneWindows(const std::vector<std::int16_t>& samples, double frequency);
constexpr double kWindowSeconds = 0.01;
constexpr std::size_t kWindow = 441;

// Seconds of windows holding the tone.
double toneSeconds(const std::vector<std::int16_t>& samples, double frequency);
// The first sample of the first window holding the tone, or npos.
std::size_t firstToneSample(const std::vector<std::int16_t>& samples, double frequency);
// The last sample of the last window holding the tone, or npos.
std::size_t lastToneSample(const std::vector<std::int16_t>& samples, double frequency);

// The largest absolute sample value: near 0 means nothing was played.
int peak(const std::vector<std::int16_t>& samples);

constexpr std::size_t npos = static_cast<std::size_t>(-1);

}  // namespace soundtest
