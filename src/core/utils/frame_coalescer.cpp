/*
 * Runs the action from one reusable single-shot timer. Requests made while it is running join the
 * pending call without restarting it, so a steady stream cannot postpone the action: requests at
 * 0, 5 and 10 ms give one call at about 16 ms.
 */
#include "core/utils/frame_coalescer.h"

namespace qv {

FrameCoalescer::FrameCoalescer(Clock& clock, std::function<void()> action, QObject* parent)
    : QObject(parent), clock_(clock), action_(std::move(action)), timer_(clock_.createTimer()) {
  connect(timer_.get(), &ClockTimer::timeout, this, [this] { action_(); });
}

FrameCoalescer::~FrameCoalescer() = default;

void FrameCoalescer::request() {
  if (!timer_->isActive()) timer_->start(kFrameMs, true);
}

void FrameCoalescer::cancel() {
  timer_->stop();
}

bool FrameCoalescer::isPending() const {
  return timer_->isActive();
}

}  // namespace qv
