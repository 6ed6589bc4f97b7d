#pragma once
// Fire-and-forget for background work whose failure nobody reports: the task runs
// on by itself, and its value and any exception it ends with are dropped.

#include <QCoro/QCoroTask>

namespace qv {

namespace detail {
template <class T>
QCoro::Task<void> ignoringErrors(QCoro::Task<T> task) {
  try {
    co_await task;
  } catch (...) {
    // Background work reports nothing; the next cycle, push or request tries again.
  }
}
}  // namespace detail

template <class T>
void runDetached(QCoro::Task<T> task) {
  detail::ignoringErrors<T>(std::move(task));
}

}  // namespace qv
