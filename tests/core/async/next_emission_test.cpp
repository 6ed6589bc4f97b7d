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

#include "next_emission_test.moc"
