#pragma once

#include <QObject>
#include <functional>
#include <memory>

#include "core/time/clock.h"

namespace qv {

// Of a burst of run() calls closer together than the delay, only the last
// action runs, one delay after the last call.
class Debouncer : public QObject {
 public:
  explicit Debouncer(qint64 delayMs, Clock& clock = Clock::system(), QObject* parent = nullptr)
      : QObject(parent), delayMs_(delayMs), clock_(clock) {}

  void run(std::function<void()> action) { timer_ = clock_.singleShot(delayMs_, this, std::move(action)); }
  void dispose() { timer_.reset(); }
  bool isPending() const { return timer_ && timer_->isActive(); }

 private:
  qint64 delayMs_;
  Clock& clock_;
  std::unique_ptr<ClockTimer> timer_;
};

}  // namespace qv
