/*
 * Turns a thrown error into the Failure a repository returns, and answers the connectivity check
 * made before the call. repoCall awaits passesGate inside its try block, so an error thrown by the
 * check goes through FailureMapping::map like one from the call itself.
 */
#include "core/errors/repo_call.h"

#include "core/errors/exception_text.h"
#include "core/errors/exceptions.h"
#include "core/network/network_info.h"

namespace qv {

NotAvailableException::NotAvailableException(const QString& operation)
    : message_(operation + QStringLiteral(" is not available: the backend call is not defined")),
      what_(message_.toStdString()) {}

Failure notAvailableFailure(const QString& operation) {
  return UnknownFailure(NotAvailableException(operation).message());
}

Failure FailureMapping::map(const std::exception_ptr& error) const {
  try {
    // Rethrowing brings back the error's type for the handlers below. NotAvailableException must
    // come before std::exception, its base, or the rule would apply to it and serverOnly would
    // make it a server failure.
    std::rethrow_exception(error);
  } catch (const NotAvailableException& e) {
    return UnknownFailure(e.message());
  } catch (const std::exception& e) {
    const QString text = errorMessageText(e);
    const bool server = dynamic_cast<const ServerException*>(&e) != nullptr;
    switch (rule_) {
      case Rule::serverNetworkUnknown:
        if (server) return ServerFailure(text);
        if (dynamic_cast<const NetworkException*>(&e)) return NetworkFailure(text);
        return UnknownFailure(text);
      case Rule::serverUnknown:
        return server ? ServerFailure(text) : UnknownFailure(text);
      case Rule::serverOnly:
        return ServerFailure(text);
      case Rule::unknown:
        // With the prefix "Load: " and a ServerException "busy", the message is "Load: busy"; the
        // kind stays Unknown.
        return UnknownFailure(prefix_ + text);
    }
  } catch (...) {
  }
  // Not a std::exception: nothing to read a message from.
  const QString text = QStringLiteral("Unknown error");
  switch (rule_) {
    case Rule::serverNetworkUnknown:
    case Rule::serverUnknown:
      return UnknownFailure(text);
    case Rule::serverOnly:
      return ServerFailure(text);
    case Rule::unknown:
      break;
  }
  return UnknownFailure(prefix_ + text);
}

namespace detail {
QCoro::Task<bool> passesGate(NetworkInfo* network) {
  if (!network) co_return true;
  co_return co_await network->isConnected();
}
}  // namespace detail

}  // namespace qv
