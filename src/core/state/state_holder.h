#pragma once
// Base of the event-driven state holders (...Bloc, ...Cubit).
//
// A holder owns one immutable value state. emitState() drops a state equal to the
// current one, so `changed` never fires without a change. Bloc::add() starts the
// event's handler at once: handlers are not queued behind each other, so a slow
// request never delays the next event. Once closed, a holder emits nothing, and a
// handler still running when its holder closes finishes silently.

#include <QCoro/QCoroTask>
#include <QObject>
#include <memory>

namespace qv {

class StateHolderBase : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

  bool isClosed() const { return closed_; }
  // Stops all further emissions. Running handlers keep the object alive until
  // they finish when it is destroyed through destroyWhenIdle().
  void close() {
    if (closed_) return;
    closed_ = true;
    onClosed();
  }
  int runningHandlers() const { return running_; }
  // Closes and deletes the holder as soon as no handler is running.
  void destroyWhenIdle();

 signals:
  // The state changed; state() is the new one and previousState() the one before.
  void changed();

 protected:
  // Runs once when the holder closes: a holder drops its subscriptions here.
  virtual void onClosed() {}
  // Runs a handler coroutine, counting it while it is under way.
  void start(QCoro::Task<void> handler);

 private:
  QCoro::Task<void> track(QCoro::Task<void> handler);
  void finishOne();

  bool closed_ = false;
  bool deleteWhenIdle_ = false;
  int running_ = 0;
};

template <class State>
class StateHolder : public StateHolderBase {
 public:
  explicit StateHolder(State initial, QObject* parent = nullptr)
      : StateHolderBase(parent), state_(std::move(initial)), previous_(state_) {}

  const State& state() const { return state_; }
  const State& previousState() const { return previous_; }

 protected:
  // Publishes `next` unless the holder is closed or `next` equals the current state.
  void emitState(State next) {
    if (isClosed() || next == state_) return;
    previous_ = std::move(state_);
    state_ = std::move(next);
    emit changed();
  }

 private:
  State state_;
  State previous_;
};

// A holder driven by events: add() starts handle(event) at once.
template <class Event, class State>
class Bloc : public StateHolder<State> {
 public:
  using StateHolder<State>::StateHolder;

  void add(Event event) {
    if (this->isClosed()) return;
    this->start(handle(std::move(event)));
  }

 protected:
  virtual QCoro::Task<void> handle(Event event) = 0;
};

// A holder driven by method calls.
template <class State>
using Cubit = StateHolder<State>;

// Deleter for holders kept in smart pointers: close now, delete once idle.
struct StateHolderDeleter {
  void operator()(StateHolderBase* holder) const {
    if (holder) holder->destroyWhenIdle();
  }
};

template <class T, class... Args>
std::shared_ptr<T> makeStateHolder(Args&&... args) {
  return std::shared_ptr<T>(new T(std::forward<Args>(args)...), StateHolderDeleter{});
}

}  // namespace qv
