#pragma once
// Local caches report every failure, of the store or of the JSON reader, as a
// CacheException whose message is the caller's prefix followed by the caught
// error's text. Steps nest: a failed stamp inside a write reads
// "Failed to cache offers: Failed to set cache timestamp: <the store's error>".

#include <QCoro/QCoroTask>
#include <functional>

#include "core/errors/exceptions.h"

namespace qv {

// Rethrows `error` as CacheException(prefix + its text); a NotAvailableException
// passes unchanged.
[[noreturn]] void rethrowAsCacheException(const char* prefix, const std::exception_ptr& error);

// Runs `step`, turning any failure into CacheException(prefix + its text).
template <class Step>
auto asCacheStep(const char* prefix, Step&& step) -> decltype(step()) {
  try {
    return step();
  } catch (...) {
    rethrowAsCacheException(prefix, std::current_exception());
  }
}

// The same for an asynchronous step. Name the step before awaiting (g++ 12).
template <class T>
QCoro::Task<T> asCacheStepAsync(const char* prefix, std::function<QCoro::Task<T>()> step) {
  std::exception_ptr error;
  try {
    if constexpr (std::is_void_v<T>) {
      co_await step();
      co_return;
    } else {
      co_return co_await step();
    }
  } catch (...) {
    error = std::current_exception();
  }
  rethrowAsCacheException(prefix, error);
}

}  // namespace qv
