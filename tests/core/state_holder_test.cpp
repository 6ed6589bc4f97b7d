/*
 * Checks the event and state rules of Bloc with a small counter driven by a manual clock. SetValue
 * is handled at once, while SlowSet waits on the clock, so a test decides through advance() when
 * that handler finishes. The order list shows which handler got to its end first, and the changed
 * signal shows what was really emitted.
 */
#include "core/state_holder_test.h"

#include <QSignalSpy>
#include <QTest>
#include <variant>

#include "core/state/state_holder.h"
#include "core/time/clock.h"
#include "support/test_support.h"

using namespace qv;

namespace {

struct CounterState {
  int value = 0;
  QString label;
  bool operator==(const CounterState&) const = default;
};

struct SetValue {
  int value;
};
struct SlowSet {
  int value;
  qint64 delayMs;
};
using CounterEvent = std::variant<SetValue, SlowSet>;

class CounterBloc : public Bloc<CounterEvent, CounterState> {
 public:
  // Keeps a reference, so the tests declare the clock before the bloc.
  explicit CounterBloc(Clock& clock) : Bloc(CounterState{}), clock_(clock) {}
  QList<int> order;

 protected:
  QCoro::Task<void> handle(CounterEvent event) override {
    if (auto* e = std::get_if<SetValue>(&event)) {
      order.append(e->value);
      emitState({e->value, state().label});
      co_return;
    }
    auto slow = std::get<SlowSet>(event);
    co_await clock_.delay(slow.delayMs);
    order.append(slow.value);
    emitState({slow.value, state().label});
  }

 private:
  Clock& clock_;
};

}  // namespace

void StateHolderTest::equalStateIsDropped() {
  ManualClock clock;
  CounterBloc bloc(clock);
  QSignalSpy spy(&bloc, &StateHolderBase::changed);
  bloc.add(SetValue{1});
  bloc.add(SetValue{1});
  bloc.add(SetValue{0});
  // From 0 to 1 signals, 1 to 1 is dropped, and 1 to 0 signals again: two signals for three
  // events.
  QCOMPARE(spy.count(), 2);
  QCOMPARE(bloc.state().value, 0);
  QCOMPARE(bloc.previousState().value, 1);
}

void StateHolderTest::handlersRunConcurrently() {
  ManualClock clock;
  CounterBloc bloc(clock);
  bloc.add(SlowSet{1, 1000});  // a slow request first...
  bloc.add(SetValue{2});       // ...does not hold up the next event
  QCOMPARE(bloc.order, (QList<int>{2}));
  QCOMPARE(bloc.runningHandlers(), 1);
  clock.advance(1000);
  QCOMPARE(bloc.order, (QList<int>{2, 1}));
  QCOMPARE(bloc.state().value, 1);
  QCOMPARE(bloc.runningHandlers(), 0);
}

void StateHolderTest::nothingEmittedAfterClose() {
  ManualClock clock;
  CounterBloc bloc(clock);
  QSignalSpy spy(&bloc, &StateHolderBase::changed);
  bloc.add(SlowSet{5, 100});
  bloc.close();
  // The waiting handler resumes after close, and its emitState must have no effect.
  clock.advance(100);
  bloc.add(SetValue{7});  // ignored once closed
  QCOMPARE(spy.count(), 0);
  QCOMPARE(bloc.state().value, 0);
}

void StateHolderTest::destroyWhenIdleWaitsForHandlers() {
  ManualClock clock;
  QPointer<CounterBloc> bloc = new CounterBloc(clock);
  bloc->add(SlowSet{5, 100});
  bloc->destroyWhenIdle();
  // Runs pending deferred deletions now, so a deletion requested too early would show in the next
  // check.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QVERIFY(bloc);  // still running a handler
  clock.advance(100);
  QVERIFY(test::waitUntil([&] {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return bloc.isNull();
  }));
}
