#include "core/async/next_emission_test.h"

#include <QCoro/QCoroTask>
#include <QTest>
#include <optional>

#include "core/async/next_emission.h"
#include "support/test_support.h"

using namespace qv;

namespace {

class Pulse : public QObject {
  Q_OBJECT
 signals:
  void fired();
};

// Waits for one emission per round, counting the rounds.
QCoro::Task<void> countRounds(Pulse* pulse, int rounds, int& seen) {
  for (int i = 0; i < rounds; ++i) {
    co_await nextEmission(pulse, &Pulse::fired);
    ++seen;
  }
}

// Waits once and records what the wait gave; touches nothing of the sender afterwards.
QCoro::Task<void> waitOnce(Pulse* pulse, std::optional<bool>& result) {
  result = co_await nextEmission(pulse, &Pulse::fired);
}

}  // namespace

void NextEmissionTest::burstResumesOnce() {
  Pulse pulse;
  int seen = 0;
  auto task = countRounds(&pulse, 2, seen);
  // A burst before the loop turns: the coroutine wakes once, not three times.
  emit pulse.fired();
  emit pulse.fired();
  emit pulse.fired();
  QTest::qWait(20);
  QCOMPARE(seen, 1);
  emit pulse.fired();
  test::await(std::move(task));
  QCOMPARE(seen, 2);
}

void NextEmissionTest::goneSenderDoesNotSuspend() {
  int seen = 0;
  auto task = countRounds(nullptr, 1, seen);
  test::await(std::move(task));
  QCOMPARE(seen, 1);
}

// A wait on an object that dies ends (with false) instead of leaking its coroutine,
// also when the signal came first and its resumption was still queued.
void NextEmissionTest::senderDyingEndsTheWait() {
  for (const bool firedFirst : {false, true}) {
    auto* pulse = new Pulse;
    std::optional<bool> result;
    auto task = waitOnce(pulse, result);
    if (firedFirst) emit pulse->fired();
    delete pulse;
    QCOMPARE(result, std::optional<bool>(false));
    test::await(std::move(task));
    QTest::qWait(10);  // a queued resumption left behind must not resume it again
    QCOMPARE(result, std::optional<bool>(false));
  }
  // And after the signal, the wait gives true.
  Pulse pulse;
  std::optional<bool> result;
  auto task = waitOnce(&pulse, result);
  emit pulse.fired();
  test::await(std::move(task));
  QCOMPARE(result, std::optional<bool>(true));
}

#include "next_emission_test.moc"
