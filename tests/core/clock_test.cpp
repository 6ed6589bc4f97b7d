/*
 * Tests timers, delays, the Debouncer and SharedTask, mostly on a ManualClock whose time moves
 * when a test calls advance(). Callbacks and waiting coroutines run inside that call, so results
 * are read right after it and due times are exact. The last test alone uses the system clock and
 * really waits.
 */
#include "core/clock_test.h"

#include <QTest>

#include "core/async/shared_task.h"
#include "core/time/clock.h"
#include "core/utils/debouncer.h"
#include "support/test_support.h"

using namespace qv;

void ClockTest::timersFireInOrderAtDueTime() {
  ManualClock clock(1000);
  QObject ctx;
  QList<QPair<QString, qint64>> fired;
  // Scheduled first but due later, so the order of firing must come from the due time.
  auto b = clock.singleShot(200, &ctx, [&] { fired.append({"b", clock.nowMs()}); });
  auto a = clock.singleShot(100, &ctx, [&] { fired.append({"a", clock.nowMs()}); });
  clock.advance(150);
  QCOMPARE(fired.size(), 1);
  QCOMPARE(fired[0], qMakePair(QString("a"), qint64(1100)));
  clock.advance(1000);
  QCOMPARE(fired.size(), 2);
  // The callback sees its own due time, 1200, although this advance ends at 2150.
  QCOMPARE(fired[1], qMakePair(QString("b"), qint64(1200)));
  QCOMPARE(clock.nowMs(), 2150);
  QCOMPARE(clock.activeTimers(), 0);
}

void ClockTest::periodicTimerRepeats() {
  ManualClock clock;
  auto timer = clock.createTimer();
  int ticks = 0;
  QObject::connect(timer.get(), &ClockTimer::timeout, [&] { ++ticks; });
  timer->start(12'000, false);
  // 36,000 ms holds three periods of 12,000, all delivered by one advance.
  clock.advance(36'000);
  QCOMPARE(ticks, 3);
  timer->stop();
  clock.advance(36'000);
  QCOMPARE(ticks, 3);
}

void ClockTest::delayCompletesOnAdvance() {
  ManualClock clock;
  bool done = false;
  // The captures live in the lambda object, not in the coroutine, so the lambda has to outlive the
  // task.
  auto waiter = [&]() -> QCoro::Task<void> {
    co_await clock.delay(500);
    done = true;
  };
  auto task = waiter();
  clock.advance(499);
  QVERIFY(!done);
  clock.advance(1);
  QVERIFY(done);
}

void ClockTest::debouncerRunsOnlyTheLast() {
  ManualClock clock(0);
  Debouncer debouncer(500, clock);
  QList<QPair<int, qint64>> ran;
  debouncer.run([&] { ran.append({1, clock.nowMs()}); });
  clock.advance(100);
  debouncer.run([&] { ran.append({2, clock.nowMs()}); });
  clock.advance(100);
  debouncer.run([&] { ran.append({3, clock.nowMs()}); });
  // Each run() starts the wait anew: the third call comes at 200 and is due at 700, and this stops
  // at 699.
  clock.advance(499);
  QVERIFY(ran.isEmpty());
  clock.advance(1);
  QCOMPARE(ran, (QList<QPair<int, qint64>>{{3, 700}}));
}

void ClockTest::debouncerDisposeCancels() {
  ManualClock clock(0);
  Debouncer debouncer(500, clock);
  bool ran = false;
  debouncer.run([&] { ran = true; });
  clock.advance(200);
  debouncer.dispose();
  // Goes to 1200, well past the 500 at which the run was due.
  clock.advance(1000);
  QVERIFY(!ran);
}

void ClockTest::sharedTaskJoinsOneRun() {
  ManualClock clock;
  int started = 0;
  auto load = [&]() -> QCoro::Task<int> {
    ++started;
    co_await clock.delay(100);
    co_return 42;
  };
  SharedTask<int> shared(load());
  QVERIFY(shared.isRunning());
  QList<int> results;
  // The handle is taken by value, so the coroutine holds its own copy while suspended.
  auto join = [&](SharedTask<int> s) -> QCoro::Task<void> { results.append(co_await s); };
  auto a = join(shared);
  auto b = join(shared);
  clock.advance(100);
  QCOMPARE(started, 1);
  QCOMPARE(results, (QList<int>{42, 42}));
  QVERIFY(shared.isDone());
  // Awaiting a finished task answers at once.
  auto c = join(shared);
  // The clock has not moved since, so the third result came without waiting.
  QCOMPARE(results.size(), 3);
}

// The exception reaches both waiters, not just the first, hence two failures from one run.
void ClockTest::sharedTaskSharesFailure() {
  ManualClock clock;
  auto failing = [&]() -> QCoro::Task<int> {
    co_await clock.delay(10);
    throw std::runtime_error("boom");
  };
  SharedTask<int> shared(failing());
  int failures = 0;
  auto join = [&](SharedTask<int> s) -> QCoro::Task<void> {
    try {
      co_await s;
    } catch (const std::runtime_error&) {
      ++failures;
    }
  };
  auto a = join(shared);
  auto b = join(shared);
  clock.advance(10);
  QCOMPARE(failures, 2);
}

void ClockTest::systemClockTimerFires() {
  bool fired = false;
  QObject ctx;
  auto t = Clock::system().singleShot(5, &ctx, [&] { fired = true; });
  // Unlike the manual clock, this needs real time to pass, with 2000 ms as the limit for a 5 ms
  // timer.
  QVERIFY(test::waitUntil([&] { return fired; }, 2000));
  QVERIFY(std::abs(Clock::system().nowMs() - QDateTime::currentMSecsSinceEpoch()) < 1000);
}
