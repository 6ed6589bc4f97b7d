#pragma once
// NextTurn: awaited, resumes the coroutine on a later turn of the event loop, so
// that the work after it does not lengthen the current turn (the window paints in
// between). A coroutine still waiting when the event loop has ended is not resumed.
//
//   NextTurn turn;  // named first: g++ 12 mis-destroys temporaries in co_await
//   co_await turn;

#include <QCoreApplication>
#include <coroutine>

namespace qv {

struct NextTurn {
  bool await_ready() const noexcept { return QCoreApplication::instance() == nullptr; }
  void await_suspend(std::coroutine_handle<> handle) const {
    // A call posted while the queue is being delivered waits for the next delivery.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [handle] { handle.resume(); }, Qt::QueuedConnection);
  }
  void await_resume() const noexcept {}
};

}  // namespace qv
