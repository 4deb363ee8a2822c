#include "toolkit/qt/ticker.h"

#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <cstdint>
#include <sys/syscall.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

namespace toolkit::qt {
namespace {

// The kernel's scheduling attributes of a thread, as far as sched_getattr
// and sched_setattr read and write them at this size (glibc has no wrapper).
struct SchedAttr {
    std::uint32_t size;
    std::uint32_t policy;
    std::uint64_t flags;
    std::int32_t nice;
    std::uint32_t priority;
    std::uint64_t runtimeNs;
    std::uint64_t deadlineNs;
    std::uint64_t periodNs;
};
static_assert(sizeof(SchedAttr) == 48, "the kernel's first sched_attr layout");

// Asks the kernel to give the calling thread short time slices. A thread
// that wakes with a short slice is run at once instead of waiting for a busy
// process's slice to end (a few milliseconds), so ticks stay on time when every core
// is loaded. The thread's share of the CPU does not change, and it rarely
// needs more than a fraction of a millisecond per tick anyway. Kernels
// without custom slices ignore the request; a thread the user gave another
// policy (real-time, idle) is left alone.
void askForShortSlices() {
    constexpr std::uint32_t kNormalPolicy = 0;           // SCHED_OTHER
    constexpr std::uint64_t kShortestSliceNs = 100000;   // the kernel's lower bound
    SchedAttr attr{};
    if (syscall(SYS_sched_getattr, 0, &attr, sizeof attr, 0) != 0) return;
    if (attr.policy != kNormalPolicy) return;
    attr.size = sizeof attr;
    attr.runtimeNs = kShortestSliceNs;
    syscall(SYS_sched_setattr, 0, &attr, 0);
}

}  // namespace

Ticker::Ticker(std::function<void()> onTick, QObject* parent)
    : QObject(parent), onTick_(std::move(onTick)) {
    // Tickers live on the thread that runs the event loop and handles ticks.
    static const bool askedOnce = (askForShortSlices(), true);
    (void)askedOnce;
    fd_ = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (fd_ >= 0) {
        notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, &Ticker::onReadable);
    } else {
        // Out of descriptors: a Qt timer, less punctual, still rings the alarm.
        fallback_ = new QTimer(this);
        fallback_->setTimerType(Qt::PreciseTimer);
        connect(fallback_, &QTimer::timeout, this, [this] { onTick_(); });
    }
}

Ticker::~Ticker() {
    delete notifier_;  // before its descriptor goes
    if (fd_ >= 0) close(fd_);
}

void Ticker::start(int periodMs) {
    periodMs = std::max(periodMs, 1);
    if (fallback_) {
        fallback_->start(periodMs);
        return;
    }
    const timespec period{periodMs / 1000, (periodMs % 1000) * 1000000L};
    const itimerspec spec{period, period};  // first expiry one period from now
    timerfd_settime(fd_, 0, &spec, nullptr);
}

void Ticker::stop() {
    if (fallback_) {
        fallback_->stop();
        return;
    }
    // Disarming also clears an expiry not yet read, so nothing more comes.
    const itimerspec off{};
    timerfd_settime(fd_, 0, &off, nullptr);
}

void Ticker::onReadable() {
    // The number of expiries since the last read. Several mean the program
    // was held up (a suspended machine, say): it gets one tick, not a burst.
    // Nothing to read means the ticker was stopped or restarted meanwhile.
    std::uint64_t expiries = 0;
    if (read(fd_, &expiries, sizeof expiries) != sizeof expiries) return;
    onTick_();
}

}  // namespace toolkit::qt
