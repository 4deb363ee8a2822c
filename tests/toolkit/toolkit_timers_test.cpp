// Window timers by identifier, and the event loop of runMainWindow.
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <thread>

#include "test_window.h"

using namespace toolkit;

namespace {

// Generous bounds: these check what happens, not how punctually.
constexpr int kWaitMs = 3000;

QElapsedTimer g_clock;
std::vector<std::pair<int, qint64>> g_ticks;  // (timer identifier, ms on g_clock)
ControlId g_window = 0;

void recordTick(ControlId control, EventKind kind, const Params& params) {
    QCOMPARE(control, g_window);
    QCOMPARE(kind, EventKind::Timer);
    QCOMPARE(params.size(), std::size_t(1));
    g_ticks.push_back({params[0], g_clock.elapsed()});
}

void stopOwnTimer(ControlId control, EventKind, const Params& params) {
    stopTimer(control, params[0]);
}

int ticksOf(int timerId) {
    return int(std::count_if(g_ticks.begin(), g_ticks.end(),
                             [timerId](const auto& tick) { return tick.first == timerId; }));
}

}  // namespace

class TimersTest : public QObject {
    Q_OBJECT

    TestWindow w;

private slots:
    void init() {
        g_ticks.clear();
        w.build();
        g_window = w.window;
        addHandler(w.window, EventKind::Timer, recordTick);
        w.show();
        g_clock.start();
    }

    void cleanup() { qt::releaseResources(); }

    void firstTickComesOnePeriodAfterTheStart() {
        toolkit::startTimer(w.window, 10, 200);
        QTRY_VERIFY_WITH_TIMEOUT(!g_ticks.empty(), kWaitMs);
        QCOMPARE(g_ticks[0].first, 10);
        QVERIFY2(g_ticks[0].second >= 195, qPrintable(QString::number(g_ticks[0].second)));
        QTRY_VERIFY_WITH_TIMEOUT(ticksOf(10) >= 3, kWaitMs);  // and it repeats
    }

    void startingARunningTimerReplacesIt() {
        toolkit::startTimer(w.window, 10, 50);
        QTest::qWait(20);
        toolkit::startTimer(w.window, 10, 400);  // one timer, new period, counted from now
        const qint64 restarted = g_clock.elapsed();
        QTest::qWait(250);
        QCOMPARE(ticksOf(10), 0);
        QTRY_VERIFY_WITH_TIMEOUT(ticksOf(10) == 1, kWaitMs);
        QVERIFY(g_ticks[0].second - restarted >= 395);
    }

    void timersAreToldApartByIdentifier() {
        toolkit::startTimer(w.window, 10, 50);
        toolkit::startTimer(w.window, 20, 60);
        QTRY_VERIFY_WITH_TIMEOUT(ticksOf(10) >= 2 && ticksOf(20) >= 2, kWaitMs);
        stopTimer(w.window, 10);
        const int tensAtStop = ticksOf(10);
        const int twentiesAtStop = ticksOf(20);
        QTRY_VERIFY_WITH_TIMEOUT(ticksOf(20) >= twentiesAtStop + 3, kWaitMs);
        QCOMPARE(ticksOf(10), tensAtStop);
    }

    void aTimerCanStopItselfInItsTick() {
        addHandler(w.window, EventKind::Timer, stopOwnTimer);
        toolkit::startTimer(w.window, 20, 50);
        QTRY_VERIFY_WITH_TIMEOUT(ticksOf(20) == 1, kWaitMs);
        QTest::qWait(300);
        QCOMPARE(ticksOf(20), 1);
    }

    void stoppingATimerThatIsNotRunningDoesNothing() {
        stopTimer(w.window, 10);  // never started
        toolkit::startTimer(w.window, 20, 50);
        stopTimer(w.window, 20);
        stopTimer(w.window, 20);  // already stopped
        stopTimer(12345, 20);     // no such window
        QTest::qWait(200);
        QVERIFY(g_ticks.empty());
        toolkit::startTimer(w.window, 20, 50);  // and it starts again afterwards
        QTRY_VERIFY_WITH_TIMEOUT(ticksOf(20) >= 1, kWaitMs);
    }

    // A tick that fell due while the program was busy (say in the handler of
    // a click that stops the timers) must not arrive after the stop, nor
    // after a restart has begun a new period.
    void aTickAlreadyDueIsDroppedByStopAndRestart() {
        toolkit::startTimer(w.window, 10, 10);
        toolkit::startTimer(w.window, 20, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));  // both due, unread
        stopTimer(w.window, 10);
        toolkit::startTimer(w.window, 20, 400);
        QTest::qWait(250);
        QVERIFY(g_ticks.empty());
        QTRY_VERIFY_WITH_TIMEOUT(ticksOf(20) == 1, kWaitMs);
        QCOMPARE(ticksOf(10), 0);
    }

    // Periods missed while the program was held up give one tick, not a
    // burst of make-up ticks.
    void periodsMissedGiveOneTick() {
        toolkit::startTimer(w.window, 10, 100);
        std::this_thread::sleep_for(std::chrono::milliseconds(550));  // five periods
        QTest::qWait(30);
        QCOMPARE(ticksOf(10), 1);
        QTRY_VERIFY_WITH_TIMEOUT(ticksOf(10) == 2, kWaitMs);  // and the cadence goes on
    }

    void closingTheWindowEndsRunMainWindowAtOnce() {
        toolkit::startTimer(w.window, 10, 20);
        QTimer::singleShot(300, [this] { w.widget(w.window)->close(); });
        QElapsedTimer running;
        running.start();

        runMainWindow(w.window);

        QVERIFY(running.elapsed() < kWaitMs);
        QVERIFY(!g_ticks.empty());  // ticks were delivered while it ran
        QCOMPARE(qt::widgetOf(w.window), nullptr);  // and everything was released
        const std::size_t ticksAtEnd = g_ticks.size();
        QTest::qWait(100);
        QCOMPARE(g_ticks.size(), ticksAtEnd);
    }
};

QTEST_MAIN(TimersTest)
#include "toolkit_timers_test.moc"
