#include "toolkit/qt/ticker.h"

#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <cstdint>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

namespace toolkit::qt {

Ticker::Ticker(std::function<void()> onTick, QObject* parent)
    : QObject(parent), onTick_(std::move(onTick)) {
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
