#pragma once
// A running task that several callers can await at once. Used wherever a second
// caller must join a request that is already under way instead of sending its own.
//
//   if (!refresh_.isRunning()) refresh_ = SharedTask<Accounts>(loadAccounts());
//   auto accounts = co_await refresh_;   // every caller gets the same answer

#include <QCoro/QCoroTask>
#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace qv {

template <class T>
class SharedTask {
  using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

  struct State {
    std::optional<Value> value;
    std::exception_ptr error;
    bool done = false;
    std::vector<std::coroutine_handle<>> waiters;
  };

 public:
  SharedTask() = default;
  explicit SharedTask(QCoro::Task<T> task) : state_(std::make_shared<State>()) { drive(std::move(task), state_); }

  bool isValid() const { return state_ != nullptr; }
  bool isRunning() const { return state_ && !state_->done; }
  bool isDone() const { return state_ && state_->done; }

  auto operator co_await() const noexcept {
    struct Awaiter {
      std::shared_ptr<State> state;
      bool await_ready() const noexcept { return state->done; }
      void await_suspend(std::coroutine_handle<> h) { state->waiters.push_back(h); }
      T await_resume() const {
        if (state->error) std::rethrow_exception(state->error);
        if constexpr (!std::is_void_v<T>) return *state->value;
      }
    };
    return Awaiter{state_};
  }

 private:
  static QCoro::Task<void> drive(QCoro::Task<T> task, std::shared_ptr<State> state) {
    try {
      if constexpr (std::is_void_v<T>) {
        co_await task;
        state->value.emplace();
      } else {
        state->value.emplace(co_await task);
      }
    } catch (...) {
      state->error = std::current_exception();
    }
    state->done = true;
    auto waiters = std::move(state->waiters);
    for (auto h : waiters) h.resume();
  }

  std::shared_ptr<State> state_;
};

}  // namespace qv
