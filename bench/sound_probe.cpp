// Two measurements of toolkit::playSoundFile.
//
//   sound_probe latency FILE COUNT MONITOR
//       Records the sound server's MONITOR source with parec the whole time,
//       plays FILE COUNT times, 3 s apart, and prints for each play the time
//       in milliseconds from the call until the first sample louder than
//       kThreshold reached the monitor.
//
//   sound_probe stall FILE COUNT
//       Plays FILE COUNT times, 300 ms apart (so later calls meet a worker
//       still busy with the previous file), and prints how long each call
//       kept the calling thread, in milliseconds.
//
// Timing of the recording: parec's samples come at a steady 44100 per second
// of CLOCK_MONOTONIC (the sound server's clock), but each read reaches us
// somewhat after its last sample was made. The moment sample 0 was made is
// taken as the earliest over all reads of (arrival - samples so far / rate);
// the figures therefore include the smallest delay of the recording itself,
// a few milliseconds at most. The null sink renders up to one block (10 ms,
// the latency its keep-awake recording asks for) ahead of its clock, so a
// figure can also come out up to that much too small, even below zero.
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "toolkit/toolkit.h"

extern char** environ;

namespace {

constexpr int kRate = 44100;
constexpr int kThreshold = 16;  // of 32767: the sound has begun

double nowMs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// parec on the monitor, its samples collected by a reader thread.
class Recorder {
public:
    explicit Recorder(const std::string& monitor) {
        int fds[2];
        if (pipe(fds) != 0) std::exit(1);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addclose(&actions, fds[1]);
        const std::string device = "--device=" + monitor;
        const char* args[] = {"parec", device.c_str(), "--format=s16le", "--rate=44100",
                              "--channels=1", "--latency-msec=5", "--raw", nullptr};
        if (posix_spawnp(&m_pid, "parec", &actions, nullptr, const_cast<char**>(args), environ) != 0) {
            std::fprintf(stderr, "sound_probe: cannot start parec\n");
            std::exit(1);
        }
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        m_fd = fds[0];
        m_reader = std::thread([this] { readAll(); });
    }

    ~Recorder() {
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
        m_reader.join();
        close(m_fd);
    }

    std::size_t size() {
        std::lock_guard lock(m_mutex);
        return m_samples.size();
    }

    // The first loud sample at or after index from, or -1.
    long firstLoud(std::size_t from) {
        std::lock_guard lock(m_mutex);
        for (std::size_t i = from; i < m_samples.size(); ++i)
            if (std::abs(m_samples[i]) > kThreshold) return static_cast<long>(i);
        return -1;
    }

    // When sample i was made, on CLOCK_MONOTONIC in milliseconds.
    double timeOf(std::size_t i) {
        std::lock_guard lock(m_mutex);
        double zero = 1e300;
        for (const auto& [count, arrival] : m_reads) zero = std::min(zero, arrival - count * 1e3 / kRate);
        return zero + i * 1e3 / kRate;
    }

private:
    void readAll() {
        std::vector<unsigned char> pending;
        unsigned char buffer[4096];
        for (;;) {
            const ssize_t n = read(m_fd, buffer, sizeof buffer);
            if (n <= 0) return;
            const double arrival = nowMs();
            pending.insert(pending.end(), buffer, buffer + n);
            std::lock_guard lock(m_mutex);
            std::size_t i = 0;
            for (; i + 1 < pending.size(); i += 2)
                m_samples.push_back(static_cast<std::int16_t>(pending[i] | (pending[i + 1] << 8)));
            pending.erase(pending.begin(), pending.begin() + i);
            m_reads.emplace_back(m_samples.size(), arrival);
        }
    }

    pid_t m_pid = -1;
    int m_fd = -1;
    std::thread m_reader;
    std::mutex m_mutex;
    std::vector<std::int16_t> m_samples;
    std::vector<std::pair<std::size_t, double>> m_reads;
};

int latency(const std::string& file, int count, const std::string& monitor) {
    Recorder recorder(monitor);
    // Let the recording settle into a steady flow first.
    const double deadline = nowMs() + 5000;
    while (recorder.size() < kRate && nowMs() < deadline) sleepMs(10);
    if (recorder.size() < kRate) {
        std::fprintf(stderr, "sound_probe: the monitor delivers no samples\n");
        return 1;
    }
    std::vector<std::pair<std::size_t, double>> calls;  // samples so far, time of call
    for (int n = 0; n < count; ++n) {
        calls.emplace_back(recorder.size(), nowMs());
        toolkit::playSoundFile(file);
        sleepMs(3000);
    }
    int status = 0;
    for (const auto& [from, called] : calls) {
        const long loud = recorder.firstLoud(from);
        if (loud < 0) {
            std::printf("none\n");
            status = 1;
        } else {
            std::printf("%.3f\n", recorder.timeOf(static_cast<std::size_t>(loud)) - called);
        }
    }
    return status;
}

int stall(const std::string& file, int count) {
    for (int n = 0; n < count; ++n) {
        const double before = nowMs();
        toolkit::playSoundFile(file);
        const double after = nowMs();
        std::printf("%.4f\n", after - before);
        std::fflush(stdout);
        sleepMs(300);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "latency" && argc == 5) return latency(argv[2], std::atoi(argv[3]), argv[4]);
    if (mode == "stall" && argc == 4) return stall(argv[2], std::atoi(argv[3]));
    std::fprintf(stderr,
                 "usage: %s latency FILE COUNT MONITOR\n"
                 "       %s stall FILE COUNT\n",
                 argv[0], argv[0]);
    return 2;
}
