#pragma once
// At most a fixed number of holders at a time; the others wait their turn, in the
// order they asked. Keeps many requests of one kind from going out at once:
//
//   const AsyncSlots::Slot slot = co_await slots_->take();
//   if (!slot) co_return;      // the slots closed while this waited (their owner went)
//   co_await limitedWork();    // the slot frees when `slot` goes
//
// Closing (destruction) resumes every waiter at once with no slot, so no
// coroutine is left parked for ever holding what its frame holds.

#include <coroutine>
#include <deque>
#include <memory>

namespace qv {

class AsyncSlots {
  struct State {
    int count = 0;
    int busy = 0;
    bool closed = false;
    bool pumping = false;
    struct Waiter {
      std::coroutine_handle<> handle;
      bool* granted;
    };
    std::deque<Waiter> waiters;
  };

 public:
  explicit AsyncSlots(int count);
  ~AsyncSlots();
  AsyncSlots(const AsyncSlots&) = delete;
  AsyncSlots& operator=(const AsyncSlots&) = delete;

  // One slot held; frees it when destroyed. Empty when the slots closed first.
  class Slot {
   public:
    Slot() = default;
    explicit Slot(std::shared_ptr<State> state) : state_(std::move(state)) {}
    Slot(Slot&& other) noexcept = default;
    Slot& operator=(Slot&& other) noexcept;
    Slot(const Slot&) = delete;
    Slot& operator=(const Slot&) = delete;
    ~Slot() { release(); }
    explicit operator bool() const { return state_ != nullptr; }

   private:
    void release();
    std::shared_ptr<State> state_;
  };

  class Taking {
   public:
    explicit Taking(std::shared_ptr<State> state) : state_(std::move(state)) {}
    bool await_ready();
    void await_suspend(std::coroutine_handle<> handle);
    Slot await_resume();

   private:
    std::shared_ptr<State> state_;
    bool granted_ = false;
  };

  Taking take() { return Taking(state_); }

 private:
  // Hands free slots to waiters in turn; flat however many end at once.
  static void pump(const std::shared_ptr<State>& state);

  std::shared_ptr<State> state_;
};

}  // namespace qv
