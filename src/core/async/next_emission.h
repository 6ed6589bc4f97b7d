#pragma once
// co_await nextEmission(object, &Class::signal): resumes the coroutine once, on a
// later turn of the event loop, after the next emission of a parameterless
// signal, and gives true. Unlike qCoro(object, signal), a burst of emissions
// before that turn resumes it only once, and a coroutine destroyed while it waits
// is never resumed: both would otherwise resume a finished or freed coroutine.
//
// When the object dies first (or is already gone) the wait gives false, so no
// coroutine waits forever on a dead object and leaks its frame. Death resumes the
// coroutine at once, inside the object's destruction: after false, touch neither
// the object nor anything that owned it, and return.

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <coroutine>
#include <memory>

namespace qv {

namespace detail {

struct EmissionWait {
  std::coroutine_handle<> handle;
  QMetaObject::Connection emitted;
  QMetaObject::Connection died;
  bool fired = false;
  bool resumed = false;
  bool alive = true;  // false once the waiting coroutine let go of the wait
  bool result = false;

  void disconnect() {
    QObject::disconnect(emitted);
    QObject::disconnect(died);
  }
  void resume(bool value) {
    if (!alive || resumed) return;
    resumed = true;
    result = value;
    disconnect();
    handle.resume();
  }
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
    wait_->disconnect();
  }

  bool await_ready() const noexcept { return sender_.isNull(); }

  void await_suspend(std::coroutine_handle<> handle) {
    wait_->handle = handle;
    auto* sender = static_cast<T*>(sender_.data());
    wait_->emitted = QObject::connect(sender, signal_, sender, [wait = wait_] {
      if (wait->fired) return;
      wait->fired = true;
      QObject::disconnect(wait->emitted);
      QMetaObject::invokeMethod(
          QCoreApplication::instance(), [wait] { wait->resume(true); }, Qt::QueuedConnection);
    });
    // Not a context-bound connection: it must outlive the sender's own connections.
    wait_->died = QObject::connect(sender, &QObject::destroyed, [wait = wait_] { wait->resume(false); });
  }

  // True after the signal; false when the sender died first.
  bool await_resume() const noexcept { return wait_->resumed && wait_->result; }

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
