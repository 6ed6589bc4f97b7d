#pragma once
// co_await nextEmission(object, &Class::signal): resumes the coroutine once, on a
// later turn of the event loop, after the next emission of a parameterless
// signal. Unlike qCoro(object, signal), a burst of emissions before that turn
// resumes it only once, and a coroutine destroyed while it waits is never
// resumed: both would otherwise resume a finished or freed coroutine.

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <coroutine>
#include <memory>

namespace qv {

namespace detail {

struct EmissionWait {
  std::coroutine_handle<> handle;
  QMetaObject::Connection connection;
  bool fired = false;
  bool alive = true;  // false once the waiting coroutine let go of the wait
};

template <class T, class Signal>
class EmissionAwaiter {
 public:
  EmissionAwaiter(T* sender, Signal signal)
      : sender_(sender), signal_(signal), wait_(std::make_shared<EmissionWait>()) {}
  EmissionAwaiter(EmissionAwaiter&&) noexcept = default;
  EmissionAwaiter& operator=(EmissionAwaiter&&) = delete;
  ~EmissionAwaiter() {
    if (!wait_) return;  // moved from
    wait_->alive = false;
    QObject::disconnect(wait_->connection);
  }

  bool await_ready() const noexcept { return sender_.isNull(); }

  void await_suspend(std::coroutine_handle<> handle) {
    wait_->handle = handle;
    auto* sender = static_cast<T*>(sender_.data());
    wait_->connection = QObject::connect(sender, signal_, sender, [wait = wait_] {
      if (wait->fired) return;
      wait->fired = true;
      QObject::disconnect(wait->connection);
      QMetaObject::invokeMethod(
          QCoreApplication::instance(),
          [wait] {
            if (wait->alive) wait->handle.resume();
          },
          Qt::QueuedConnection);
    });
  }

  void await_resume() const noexcept {}

 private:
  QPointer<QObject> sender_;
  Signal signal_;
  std::shared_ptr<EmissionWait> wait_;
};

}  // namespace detail

template <class T, class Signal>
detail::EmissionAwaiter<T, Signal> nextEmission(T* sender, Signal signal) {
  return detail::EmissionAwaiter<T, Signal>(sender, signal);
}

}  // namespace qv
