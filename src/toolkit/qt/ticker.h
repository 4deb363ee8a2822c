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

// Asks the kernel to give the calling thread short time slices. A thread that
// wakes with a short slice runs at once instead of waiting for a busy
// process's slice to end (a few milliseconds), so ticks stay on time when
// every core is loaded; its share of the CPU does not change. Threads the
// calling thread starts later get the normal slice (reset on fork). Kernels
// without custom slices ignore the request; a thread the user gave another
// policy (real-time, idle) is left alone. Called by the thread that runs the
// event loop, just before it does.
void askForShortTimeSlices();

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

    std::function<void()> m_onTick;
    int m_fd = -1;
    QSocketNotifier* m_notifier = nullptr;
    QTimer* m_fallback = nullptr;  // only if no timerfd could be made
};

}  // namespace toolkit::qt
