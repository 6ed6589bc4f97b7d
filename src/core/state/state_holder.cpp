#include "core/state/state_holder.h"

namespace qv {

void StateHolderBase::destroyWhenIdle() {
  close();
  deleteWhenIdle_ = true;
  if (running_ == 0) deleteLater();
}

void StateHolderBase::start(QCoro::Task<void> handler) {
  ++running_;
  track(std::move(handler));
}

QCoro::Task<void> StateHolderBase::track(QCoro::Task<void> handler) {
  try {
    co_await handler;
  } catch (...) {
    // A handler must report its own failures as states; a stray exception is dropped.
  }
  finishOne();
}

void StateHolderBase::finishOne() {
  --running_;
  if (running_ == 0 && deleteWhenIdle_) deleteLater();
}

}  // namespace qv
