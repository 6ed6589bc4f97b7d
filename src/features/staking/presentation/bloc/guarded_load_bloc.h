#pragma once
// The guarded load of the staking holders that live for the whole run. A load
// goes ahead only when no load is under way, at least 500 ms have passed since
// the last load that went ahead (exactly 500 ms passes), and the holder does not
// show its loaded state: data once loaded is not fetched again by a load. A load
// stopped by a guard changes nothing, not even the time of the last call. The
// flag is cleared however the load ends.
//
// Sign-out resets the holder (resetLoads): back to the initial state with the flag
// and the time of the last call forgotten; a load still under way then ends
// without showing what it fetched, since it belongs to the previous user.

#include <exception>
#include <functional>
#include <optional>
#include <variant>

#include "core/state/state_holder.h"
#include "core/time/clock.h"

namespace qv::staking {

template <class Event, class State, class Initial, class Loading, class Loaded>
class GuardedLoadBloc : public Bloc<Event, State> {
 public:
  static constexpr qint64 kWindowMs = 500;

  bool isLoading() const { return loading_; }

  // Back to the initial state, forgetting the flag and the time of the last call.
  void resetLoads() {
    ++generation_;
    loading_ = false;
    lastCallMs_.reset();
    this->emitState(Initial{});
  }

 protected:
  explicit GuardedLoadBloc(Clock& clock) : Bloc<Event, State>(Initial{}), clock_(clock) {}

  // Runs `fetch` under the guards, after showing Loading; shows what it gives.
  QCoro::Task<void> guardedLoad(std::function<QCoro::Task<State>()> fetch) {
    const qint64 now = clock_.nowMs();
    if (loading_) co_return;
    if (lastCallMs_ && now - *lastCallMs_ < kWindowMs) co_return;
    if (std::holds_alternative<Loaded>(this->state())) co_return;
    loading_ = true;
    lastCallMs_ = now;
    const quint64 generation = generation_;
    this->emitState(Loading{});
    std::exception_ptr error;
    try {
      auto task = fetch();
      State next = co_await std::move(task);
      if (isCurrent(generation)) this->emitState(std::move(next));
    } catch (...) {
      error = std::current_exception();
    }
    if (isCurrent(generation)) loading_ = false;
    if (error) std::rethrow_exception(error);
  }

  // The reset count: a handler that waited compares it to tell whether a reset
  // came in meanwhile.
  quint64 generation() const { return generation_; }
  bool isCurrent(quint64 generation) const { return generation == generation_; }

 private:
  Clock& clock_;
  bool loading_ = false;
  std::optional<qint64> lastCallMs_;
  quint64 generation_ = 0;
};

}  // namespace qv::staking
