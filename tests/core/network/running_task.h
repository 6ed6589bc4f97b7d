#pragma once
// A task left running while a test drives a manual clock; done() turns true when
// it completed, value() and error() tell how.

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QThread>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include "core/errors/exceptions.h"
#include "core/time/clock.h"

namespace qv::test {

template <class T>
class RunningTask {
  struct State {
    bool done = false;
    std::optional<T> value;
    std::exception_ptr error;
  };

 public:
  explicit RunningTask(QCoro::Task<T>&& task) : state_(std::make_shared<State>()) { drive(std::move(task), state_); }

  bool done() const { return state_->done; }
  const std::optional<T>& value() const { return state_->value; }
  std::exception_ptr error() const { return state_->error; }
  // The message of the AppException it failed with; empty when it did not fail so.
  QString errorMessage() const {
    if (!state_->error) return {};
    try {
      std::rethrow_exception(state_->error);
    } catch (const AppException& e) {
      return e.message();
    } catch (...) {
    }
    return QStringLiteral("<not an AppException>");
  }

  // Processes events and moves `clock` by `stepMs` until `condition` holds (by
  // default: the task completed); false when it still does not after `maxMs`.
  bool advanceUntil(ManualClock& clock, qint64 stepMs, qint64 maxMs, std::function<bool()> condition = {}) {
    if (!condition) condition = [this] { return done(); };
    for (qint64 moved = 0; moved <= maxMs; moved += stepMs) {
      for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
      if (condition()) return true;
      clock.advance(stepMs);
    }
    return condition();
  }

  // Moves `clock` by `stepMs` at a time, events let through between steps, until
  // `condition` holds (by default: the task completed), however far the clock has
  // to go; false when it still does not after `timeoutMs` of real time. For waits
  // whose clock distance is no part of what is checked: the client may learn that
  // its request went out some steps after the server read it (a loaded machine
  // delays its network thread), and its time-outs only start then.
  bool stepClockUntil(ManualClock& clock, qint64 stepMs, std::function<bool()> condition = {}, int timeoutMs = 30'000) {
    if (!condition) condition = [this] { return done(); };
    QElapsedTimer waited;
    waited.start();
    for (;;) {
      for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
      if (condition()) return true;
      if (waited.elapsed() > timeoutMs) return false;
      // A moment off the processor for the network thread, so the clock does not
      // race ahead of a client that has yet to hear from it.
      QThread::msleep(1);
      clock.advance(stepMs);
    }
  }

 private:
  static QCoro::Task<void> drive(QCoro::Task<T> task, std::shared_ptr<State> state) {
    try {
      state->value.emplace(co_await std::move(task));
    } catch (...) {
      state->error = std::current_exception();
    }
    state->done = true;
  }

  std::shared_ptr<State> state_;
};

}  // namespace qv::test
