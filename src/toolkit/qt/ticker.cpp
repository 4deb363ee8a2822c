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

}  // namespace

void askForShortTimeSlices() {
    constexpr std::uint32_t kNormalPolicy = 0;          // SCHED_OTHER
    constexpr std::uint64_t kResetOnFork = 0x01;        // SCHED_FLAG_RESET_ON_FORK
    constexpr std::uint64_t kShortestSliceNs = 100000;  // the kernel's lower bound
    SchedAttr attr{};
    if (syscall(SYS_sched_getattr, 0, &attr, sizeof attr, 0) != 0) return;
    if (attr.policy != kNormalPolicy) return;
    attr.size = sizeof attr;
    attr.flags |= kResetOnFork;
    attr.runtimeNs = kShortestSliceNs;
    syscall(SYS_sched_setattr, 0, &attr, 0);
}

Ticker::Ticker(std::function<void()> onTick, QObject* parent)
    : QObject(parent), m_onTick(std::move(onTick)) {
    m_fd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (m_fd >= 0) {
        m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &Ticker::onReadable);
    } else {
        // Out of descriptors: a Qt timer, less punctual, still rings the alarm.
        m_fallback = new QTimer(this);
        m_fallback->setTimerType(Qt::PreciseTimer);
        connect(m_fallback, &QTimer::timeout, this, [this] { m_onTick(); });
    }
}

Ticker::~Ticker() {
    delete m_notifier;  // before its descriptor goes
    if (m_fd >= 0) close(m_fd);
}

void Ticker::start(int periodMs) {
    periodMs = std::max(periodMs, 1);
    if (m_fallback) {
        m_fallback->start(periodMs);
        return;
    }
    const timespec period{periodMs / 1000, (periodMs % 1000) * 1000000L};
    const itimerspec spec{period, period};  // first expiry one period from now
    timerfd_settime(m_fd, 0, &spec, nullptr);
}

void Ticker::stop() {
    if (m_fallback) {
        m_fallback->stop();
        return;
    }
    // Disarming also clears an expiry not yet read, so nothing more comes.
    const itimerspec off{};
    timerfd_settime(m_fd, 0, &off, nullptr);
}

void Ticker::onReadable() {
    // The number of expiries since the last read. Several mean the program
    // was held up (a suspended machine, say): it gets one tick, not a burst.
    // Nothing to read means the ticker was stopped or restarted meanwhile.
    std::uint64_t expiries = 0;
    if (read(m_fd, &expiries, sizeof expiries) != sizeof expiries) return;
    m_onTick();
}

}  // namespace toolkit::qt
