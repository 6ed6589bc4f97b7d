#pragma once
// Work too heavy for the interface thread (reading a large answer into records)
// runs on the shared thread pool; the caller awaits the future on its own thread
// and takes the result there, so services stay single-threaded:
//
//   auto read = [body = std::move(response.data)] { return recordsOf(body); };
//   QFuture<WorkerResult<QList<Record>>> reading = runOnWorkerThread(std::move(read));
//   QList<Record> rows = (co_await reading)->take();  // rethrows what the work threw
//
// The work must not touch objects of the caller's thread. Its result travels behind
// a shared pointer, so taking it moves instead of copying a large value.

#include <QCoro/QCoroFuture>
#include <QFuture>
#include <QPromise>
#include <QThreadPool>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "core/utils/vector_state.h"

namespace qv {

// Messages from this size on are read on a worker thread: a list of 10,000
// positions (about 5 MB) keeps the parser busy for tens of milliseconds, longer
// than the window may wait for a frame.
inline constexpr qsizetype kWorkerReadBytes = 256 * 1024;

// From this many records a list that goes is freed on a worker thread.
inline constexpr qsizetype kBackgroundReleaseRows = 1000;

// Frees `value` on a worker thread: a list of thousands of records takes
// milliseconds to free (the texts' shares are counted atomically).
template <class T>
void releaseOnWorkerThread(T value) {
  QThreadPool::globalInstance()->start([value = std::move(value)]() mutable { value = T(); });
}

template <class T>
struct WorkerOutcome {
  std::optional<T> value;
  std::exception_ptr error;

  // The result, or the work's exception rethrown on the caller's thread.
  T take() {
    if (error) std::rethrow_exception(error);
    return std::move(*value);
  }
};

template <class T>
using WorkerResult = std::shared_ptr<WorkerOutcome<T>>;

template <class Work>
QFuture<WorkerResult<std::invoke_result_t<Work&>>> runOnWorkerThread(Work work) {
  using T = std::invoke_result_t<Work&>;
  auto promise = std::make_shared<QPromise<WorkerResult<T>>>();
  QFuture<WorkerResult<T>> future = promise->future();
  promise->start();
  QThreadPool::globalInstance()->start([promise, work = std::move(work)]() mutable {
    // The pool's thread may come from Qt code that left the vector registers' upper
    // halves in use (see vector_state.h); reading a large answer ran 5 to 12 % slower so.
    clearUpperVectorState();
    auto outcome = std::make_shared<WorkerOutcome<T>>();
    try {
      outcome->value.emplace(work());
    } catch (...) {
      outcome->error = std::current_exception();
    }
    promise->addResult(std::move(outcome));
    promise->finish();
  });
  return future;
}

}  // namespace qv
