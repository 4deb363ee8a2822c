// A repeating timer whose ticks come on time. Qt's own timers round every
// wait up to a whole millisecond, so their ticks come up to 1 ms late plus
// the wake-up; a Ticker lets the kernel keep the period instead (a timerfd,
// to the nanosecond, with no drift: each expiry is one period after the
// last one's due time) and has Qt only watch the descriptor.
#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;
class QTimer;

namespace toolkit::qt {

class Ticker : public QObject {
public:
    Ticker(std::function<void()> onTick, QObject* parent);
    ~Ticker() override;

    // Starts ticking every periodMs (at least 1); the first tick comes one
    // period from now. Starting a running ticker restarts its period.
    void start(int periodMs);
    // No tick comes after this, not even one already due. Stopping a stopped
    // ticker does nothing.
    void stop();

private:
    void onReadable();

    std::function<void()> onTick_;
    int fd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    QTimer* fallback_ = nullptr;  // only if no timerfd could be made
};

}  // namespace toolkit::qt
