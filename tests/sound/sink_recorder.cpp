/*
 * Spawns parec with its output on a pipe, gathers the samples on a reader thread and searches
 * recordings for tones. The reader appends under a mutex that soFar() and arrival() also take, so
 * both work while recording; samples() takes no lock and must wait for stop(). The tone searches
 * all rest on toneWindows(), so their answers come in steps of one 10 ms window.
 */
#include "sink_recorder.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <stdexcept>
#include <string>

extern char** environ;

namespace soundtest {

SinkRecorder::SinkRecorder() {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    std::string device = std::string("--device=") + SINK_MONITOR;
    std::string rate = "--rate=" + std::to_string(kRecordRate);
    const char* argv[] = {"parec", device.c_str(), "--format=s16le", rate.c_str(),
                          "--channels=1", "--latency-msec=10", "--raw", nullptr};
    int error = posix_spawnp(&m_pid, "parec", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    // Only the child may hold the write end now: with a copy open here, read() would never report
    // the end of the pipe and stop() would hang in join().
    close(fds[1]);
    if (error != 0) {
        close(fds[0]);
        throw std::runtime_error("cannot start parec");
    }
    m_fd = fds[0];
    m_reader = std::thread([this] { readAll(); });

    // The monitor delivers silence while nothing plays, so samples flow as
    // soon as the recording stream runs.
    auto deadline = Clock::now() + std::chrono::seconds(5);
    while (Clock::now() < deadline) {
        {
            std::lock_guard lock(m_mutex);
            // 44100 / 20 = 2205 samples, 50 ms of sound.
            if (m_samples.size() >= kRecordRate / 20) return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // A throwing constructor runs no destructor, and destroying a joinable std::thread terminates
    // the program, so clean up by hand.
    stop();
    throw std::runtime_error("parec delivered no samples; is the test sound server running?");
}

SinkRecorder::~SinkRecorder() { stop(); }

// The order matters: parec's death ends the pipe, which lets the reader return and be joined, and
// only then is the descriptor closed. The -1 marks and joinable() make a second call do nothing.
void SinkRecorder::stop() {
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }
    if (m_reader.joinable()) m_reader.join();
    if (m_fd >= 0) {
        close(m_fd);
        m_fd = -1;
    }
}

void SinkRecorder::readAll() {
    unsigned char buffer[4096];
    bool haveOdd = false;
    unsigned char odd = 0;
    for (;;) {
        ssize_t n = read(m_fd, buffer, sizeof buffer);
        if (n <= 0) return;
        Clock::time_point now = Clock::now();
        std::lock_guard lock(m_mutex);
        for (ssize_t i = 0; i < n; ++i) {
            // A read may end in the middle of a sample, so the low byte is kept across reads.
            // Bytes 0x34, 0x12 give 0x1234.
            if (!haveOdd) {
                odd = buffer[i];
                haveOdd = true;
            } else {
                m_samples.push_back(static_cast<std::int16_t>(odd | (buffer[i] << 8)));
                haveOdd = false;
            }
        }
        m_reads.emplace_back(m_samples.size(), now);
    }
}

std::vector<std::int16_t> SinkRecorder::soFar() const {
    std::lock_guard lock(m_mutex);
    return m_samples;
}

Clock::time_point SinkRecorder::arrival(std::size_t i) const {
    std::lock_guard lock(m_mutex);
    // Counts are cumulative: after reads ending at 2048 and 4096, sample 2048 belongs to the
    // second. An index past the end, npos included, gets the last read's time.
    for (const auto& [count, when] : m_reads)
        if (count > i) return when;
    return m_reads.empty() ? Clock::now() : m_reads.back().second;
}

std::vector<bool> toneWindows(const std::vector<std::int16_t>& samples, double frequency) {
    // Goertzel's algorithm: the energy at one frequency, compared with the
    // window's whole energy. A pure tone of that frequency gives about 1.
    const double coefficient = 2 * std::cos(2 * std::numbers::pi * frequency / kRecordRate);
    std::vector<bool> windows;
    for (std::size_t start = 0; start + kWindow <= samples.size(); start += kWindow) {
        double s1 = 0, s2 = 0, energy = 0;
        for (std::size_t i = start; i < start + kWindow; ++i) {
            double x = samples[i];
            double s0 = x + coefficient * s1 - s2;
            s2 = s1;
            s1 = s0;
            energy += x * x;
        }
        double atFrequency = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
        double rms = std::sqrt(energy / kWindow);
        bool audible = rms > 300;  // about -40 dB below full scale
        // For a sine of amplitude A over N samples, atFrequency is about (A*N/2)^2 and energy
        // A^2*N/2, so the ratio is 1. Testing audible first keeps silence from dividing by zero.
        windows.push_back(audible && 2 * atFrequency / (kWindow * energy) > 0.5);
    }
    return windows;
}

double toneSeconds(const std::vector<std::int16_t>& samples, double frequency) {
    int count = 0;
    for (bool tone : toneWindows(samples, frequency)) count += tone;
    return count * kWindowSeconds;
}

std::size_t firstToneSample(const std::vector<std::int16_t>& samples, double frequency) {
    std::vector<bool> windows = toneWindows(samples, frequency);
    for (std::size_t w = 0; w < windows.size(); ++w)
        if (windows[w]) return w * kWindow;
    return npos;
}

std::size_t lastToneSample(const std::vector<std::int16_t>& samples, double frequency) {
    std::vector<bool> windows = toneWindows(samples, frequency);
    // The test comes before the decrement, so the unsigned index stops after 0 and an empty list
    // is skipped. Window 2 would give sample 1322.
    for (std::size_t w = windows.size(); w-- > 0;)
        if (windows[w]) return (w + 1) * kWindow - 1;
    return npos;
}

int peak(const std::vector<std::int16_t>& samples) {
    int largest = 0;
    for (std::int16_t s : samples) largest = std::max(largest, std::abs(static_cast<int>(s)));
    return largest;
}

}  // namespace soundtest
