// Long use of the real widgets and of sound leaves the process as it found
// it: 100,000 rounds of the displays' text and colour changes on offscreen Qt
// widgets, with 1,000 sounds played through the private PulseAudio server in
// among them, change neither the resident memory beyond a small margin, nor
// the number of threads once the device has closed, nor the open files.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <string>
#include <thread>

#include "countdown/display.h"
#include "toolkit/qt/qt_access.h"
#include "toolkit/sound.h"
#include "toolkit/toolkit.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using toolkit::ControlId;
using toolkit::ControlKind;

constexpr toolkit::Colour kWhite = toolkit::rgb(255, 255, 255);
constexpr toolkit::Colour kGrey = toolkit::rgb(224, 224, 224);

constexpr int kRounds = 100'000;
constexpr int kRoundsPerSound = 100;  // 1,000 sounds in all
constexpr int kRoundsPerEventPass = 50;
constexpr auto kSoundSpacing = 3ms;
constexpr long kRssToleranceKiB = 2 * 1024;

struct Usage {
    long rssKiB;
    int threads;
    int fds;
};

long rssKiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    }
    return -1;
}

int entries(const char* dir) {
    return static_cast<int>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

Usage usage() {
    // The directory listing of /proc/self/fd holds one descriptor of its own
    // while it is read; it does so every time, so counts compare equal.
    return {rssKiB(), entries("/proc/self/task"), entries("/proc/self/fd")};
}

std::ostream& operator<<(std::ostream& out, const Usage& u) {
    return out << "RSS " << u.rssKiB << " KiB, " << u.threads << " threads, " << u.fds << " fds";
}

bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        QApplication::processEvents();
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// A window with the two displays and a box, as the program has them.
struct Window {
    ControlId window, caption, display, box;
};

Window makeWindow() {
    Window w{};
    w.window = toolkit::createControl(ControlKind::Window, "Steady", toolkit::kNoParent,
                                      toolkit::kDefaultPosition, toolkit::kDefaultPosition, 195, 290, 0);
    w.caption = toolkit::createControl(ControlKind::Label, "", w.window, 65, 150, 68, 20, 0);
    w.display = toolkit::createControl(ControlKind::Label, "", w.window, 60, 170, 68, 20, 0);
    w.box = toolkit::createControl(ControlKind::EntryBox, "00", w.window, 75, 110, 40, 25, 0);
    toolkit::setControlFont(w.display, "Arial", 12, toolkit::kBold);
    toolkit::setBackColour(w.window, kGrey);
    return w;
}

// Even rounds show a time on white as the countdown display does; odd rounds
// clear it back to grey and reset the box as a cancel does.
void round(const Window& w, int i) {
    if (i % 2 == 0) {
        toolkit::setText(w.caption, "Time Left");
        toolkit::setBackColour(w.display, kWhite);
        toolkit::setText(w.display, countdown::timeText(i));
    } else {
        toolkit::setBackColour(w.display, kGrey);
        toolkit::setText(w.display, "");
        toolkit::setText(w.caption, "");
        toolkit::setText(w.box, "00");
    }
}

// Runs rounds first..last-1, letting Qt process its events (and paint) every
// kRoundsPerEventPass and playing two.wav every kRoundsPerSound. Each sound
// gets a few milliseconds, so that the player really starts every one of
// them (each cutting off the one before) instead of only the latest request.
void run(const Window& w, int first, int last) {
    for (int i = first; i < last; ++i) {
        round(w, i);
        if (i % kRoundsPerEventPass == 0) QApplication::processEvents();
        if (i % kRoundsPerSound == 0) {
            ASSERT_TRUE(toolkit::playSoundFile("two.wav")) << "round " << i;
            std::this_thread::sleep_for(kSoundSpacing);
        }
    }
}

// Lets the last sound end and the device close, then lets Qt settle.
void settle() {
    ASSERT_TRUE(waitUntil([] { return !sound::deviceOpen(); }, 10s)) << "the device stayed open";
    waitUntil([] { return false; }, 300ms);
}

TEST(Steady, WidgetsAndSoundsLeaveMemoryThreadsAndFilesAsTheyWere) {
    const Window w = makeWindow();
    QWidget* window = toolkit::qt::widgetOf(w.window);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));

    const Usage unused = usage();

    // Warm-up: the first sound starts the player's thread and loads the sound
    // server's client library; the first paints fill Qt's caches.
    run(w, 0, 2'000);
    ASSERT_TRUE(waitUntil([] { return sound::deviceOpen(); }, 5s)) << "no sound opened the device";
    settle();
    const Usage before = usage();

    const auto start = std::chrono::steady_clock::now();
    run(w, 0, kRounds);
    const double runSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_TRUE(sound::deviceOpen()) << "the last sound is not playing";
    settle();
    const Usage after = usage();

    std::cout << "before any sound: " << unused << "\nafter warm-up: " << before << "\nafter " << kRounds << " rounds and "
              << kRounds / kRoundsPerSound << " sounds (" << runSeconds << " s): " << after << "\n";
    EXPECT_LT(after.rssKiB - before.rssKiB, kRssToleranceKiB) << "resident memory grew";
    EXPECT_EQ(after.threads, before.threads) << "threads left behind";
    EXPECT_EQ(after.fds, before.fds) << "files left open";
    RecordProperty("rss_kib_before", std::to_string(before.rssKiB));
    RecordProperty("rss_kib_after", std::to_string(after.rssKiB));

    toolkit::qt::releaseResources();
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
