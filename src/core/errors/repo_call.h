#pragma once
// Repository calls: an optional connectivity check, the data source's call, and
// one named rule that turns what the call throws into a Failure.
//
//   auto call = [remote = remote_, id] { return remote->getOffer(id); };   // name it first (g++ 12)
//   co_return co_await repoCall<Json>(FailureMapping::serverUnknown(), call, {network_.get()});

#include <QCoro/QCoroTask>
#include <exception>
#include <functional>
#include <string>
#include <type_traits>

#include "core/errors/failures.h"

namespace qv {

class NetworkInfo;

// Thrown by a data source whose backend call the system does not define. Every
// mapping and wrapper passes it on unchanged, and repoCall turns it into
// UnknownFailure "<Operation> is not available: the backend call is not defined".
class NotAvailableException : public std::exception {
 public:
  explicit NotAvailableException(const QString& operation);
  const QString& message() const noexcept { return message_; }
  const char* what() const noexcept override { return what_.c_str(); }

 private:
  QString message_;
  std::string what_;
};

// The failure a repository gives for an operation it cannot reach.
Failure notAvailableFailure(const QString& operation);

// How a caught error becomes a failure; the message is errorMessageText's
// (the message of either exception family, "Exception: " + message for a
// PlainException, what() otherwise).
class FailureMapping {
 public:
  // ServerException -> ServerFailure, NetworkException (and its kinds) ->
  // NetworkFailure, anything else -> UnknownFailure.
  static FailureMapping serverNetworkUnknown() { return FailureMapping(Rule::serverNetworkUnknown); }
  // ServerException -> ServerFailure, anything else -> UnknownFailure.
  static FailureMapping serverUnknown() { return FailureMapping(Rule::serverUnknown); }
  // Everything -> ServerFailure.
  static FailureMapping serverOnly() { return FailureMapping(Rule::serverOnly); }
  // Everything -> UnknownFailure, its message after `prefix`.
  static FailureMapping unknown(QString prefix = {}) { return FailureMapping(Rule::unknown, std::move(prefix)); }

  // NotAvailableException always gives the not-available failure. "ServerException"
  // means the AppException family's; the exchange history's plain family is "anything else".
  Failure map(const std::exception_ptr& error) const;

 private:
  enum class Rule { serverNetworkUnknown, serverUnknown, serverOnly, unknown };
  explicit FailureMapping(Rule rule, QString prefix = {}) : rule_(rule), prefix_(std::move(prefix)) {}
  Rule rule_;
  QString prefix_;
};

// The connectivity check before the call: none by default.
struct RepoGate {
  NetworkInfo* network = nullptr;
  QString offlineMessage = QStringLiteral("No internet connection");
};

namespace detail {
// True when no gate is set or the gate answers connected.
QCoro::Task<bool> passesGate(NetworkInfo* network);
}  // namespace detail

// Runs `call` and gives its value, or the mapped failure of what it threw. With
// a gate, an offline answer gives NetworkFailure(offlineMessage) without calling.
template <class T>
QCoro::Task<Result<T>> repoCall(FailureMapping mapping, std::function<QCoro::Task<T>()> call, RepoGate gate = {}) {
  std::exception_ptr error;
  try {
    if (!co_await detail::passesGate(gate.network)) co_return fail(NetworkFailure(gate.offlineMessage));
    if constexpr (std::is_void_v<T>) {
      co_await call();
      co_return Result<T>();
    } else {
      co_return Result<T>(co_await call());
    }
  } catch (...) {
    error = std::current_exception();
  }
  co_return fail(mapping.map(error));
}

}  // namespace qv
