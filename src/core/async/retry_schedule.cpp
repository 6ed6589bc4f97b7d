/*
 * Plans retries after failures, the pause doubling with each counted failure until capped; the
 * timer then runs the callback.
 */
#include "core/async/retry_schedule.h"

#include <algorithm>

#include "core/time/clock.h"

namespace qv {

RetrySchedule::RetrySchedule(Clock& clock, std::function<void()> retry, QObject* parent)
    : QObject(parent), retry_(std::move(retry)), timer_(clock.createTimer()) {
  connect(timer_.get(), &ClockTimer::timeout, this, [this] {
    // Cleared first, so a pause planned by failed() inside the callback survives.
    plannedPauseMs_.reset();
    if (retry_) retry_();
  });
}

RetrySchedule::~RetrySchedule() = default;

void RetrySchedule::failed() {
  if (timer_->isActive()) return;
  // The seventh counted failure gives 1000 << 6 = 64000, cut to 60000.
  const int doublings = std::min(failuresInRow_, 6);
  ++failuresInRow_;
  plannedPauseMs_ = std::min(kFirstPauseMs << doublings, kLongestPauseMs);
  timer_->start(*plannedPauseMs_, true);
}

void RetrySchedule::succeeded() {
  stop();
}

void RetrySchedule::cancelPlanned() {
  timer_->stop();
  plannedPauseMs_.reset();
}

void RetrySchedule::stop() {
  cancelPlanned();
  failuresInRow_ = 0;
}

}  // namespace qv
