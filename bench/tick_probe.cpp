// Tick cadence of the toolkit layer's timers: a window with timer 1 at
// 1000 ms; at each tick it prints the tick's number and how late it came
// against its ideal time (the moment startTimer was called plus n periods) on
// CLOCK_MONOTONIC, in milliseconds. After COUNT ticks it quits.
//
//   tick_probe [COUNT]     (default 300)
//
// Runs on any Qt platform; the benchmark uses QT_QPA_PLATFORM=offscreen.
#include <QCoreApplication>
#include <time.h>

#include <cstdio>
#include <cstdlib>

#include "toolkit/toolkit.h"

namespace {

constexpr int kTimer = 1;
constexpr int kPeriodMs = 1000;

int g_count = 300;
int g_ticks = 0;
double g_startMs = 0;

double nowMs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

void onTimer(toolkit::ControlId, toolkit::EventKind, const toolkit::Params& params) {
    const double now = nowMs();
    if (params.empty() || params[0] != kTimer) return;
    ++g_ticks;
    std::printf("%d %.3f\n", g_ticks, now - (g_startMs + g_ticks * double(kPeriodMs)));
    std::fflush(stdout);
    // Ends every event loop, so runMainWindow returns and cleans up.
    if (g_ticks >= g_count) QCoreApplication::exit(0);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) g_count = std::atoi(argv[1]);
    if (g_count < 1) {
        std::fprintf(stderr, "usage: %s [COUNT]\n", argv[0]);
        return 2;
    }
    const toolkit::ControlId window = toolkit::createControl(
        toolkit::ControlKind::Window, "tick probe", toolkit::kNoParent, toolkit::kDefaultPosition,
        toolkit::kDefaultPosition, 195, 290, 0);
    toolkit::addHandler(window, toolkit::EventKind::Timer, onTimer);
    g_startMs = nowMs();
    toolkit::startTimer(window, kTimer, kPeriodMs);
    toolkit::runMainWindow(window);
    return 0;
}
