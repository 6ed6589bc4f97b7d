#pragma once
// Waits for store calls that were started together.

#include <QCoro/QCoroTask>
#include <concepts>
#include <exception>
#include <vector>

namespace qv {

// QCoro tasks start when called, so the calls run side by side; this waits for
// every one of them and then rethrows the first error, if any.
inline QCoro::Task<void> whenAll(std::vector<QCoro::Task<void>> tasks) {
  std::exception_ptr error;
  for (auto& task : tasks) {
    try {
      co_await task;
    } catch (...) {
      if (!error) error = std::current_exception();
    }
  }
  if (error) std::rethrow_exception(error);
}

template <std::same_as<QCoro::Task<void>>... Tasks>
QCoro::Task<void> whenAll(Tasks... tasks) {
  std::vector<QCoro::Task<void>> list;
  (list.push_back(std::move(tasks)), ...);
  return whenAll(std::move(list));
}

}  // namespace qv
