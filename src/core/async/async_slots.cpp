#include "core/async/async_slots.h"

#include <algorithm>

namespace qv {

AsyncSlots::AsyncSlots(int count) : state_(std::make_shared<State>()) {
  state_->count = std::max(1, count);
}

AsyncSlots::~AsyncSlots() {
  state_->closed = true;
  auto waiters = std::move(state_->waiters);
  state_->waiters.clear();
  for (const State::Waiter& w : waiters) w.handle.resume();  // each gets no slot
}

AsyncSlots::Slot& AsyncSlots::Slot::operator=(Slot&& other) noexcept {
  if (this != &other) {
    release();
    state_ = std::move(other.state_);
  }
  return *this;
}

void AsyncSlots::Slot::release() {
  if (!state_) return;
  const std::shared_ptr<State> state = std::move(state_);
  --state->busy;
  pump(state);
}

void AsyncSlots::pump(const std::shared_ptr<State>& state) {
  // A waiter resumed here may end at once and free its slot again: that release
  // only counts, and this loop hands the slot on, so the stack stays flat.
  if (state->pumping) return;
  state->pumping = true;
  while (!state->closed && state->busy < state->count && !state->waiters.empty()) {
    const State::Waiter next = state->waiters.front();
    state->waiters.pop_front();
    ++state->busy;
    *next.granted = true;
    next.handle.resume();
  }
  state->pumping = false;
}

bool AsyncSlots::Taking::await_ready() {
  if (state_->closed) return true;
  // Those already waiting go first.
  if (state_->busy < state_->count && state_->waiters.empty()) {
    ++state_->busy;
    granted_ = true;
    return true;
  }
  return false;
}

void AsyncSlots::Taking::await_suspend(std::coroutine_handle<> handle) {
  state_->waiters.push_back({handle, &granted_});
}

AsyncSlots::Slot AsyncSlots::Taking::await_resume() {
  return granted_ ? Slot(state_) : Slot();
}

}  // namespace qv
