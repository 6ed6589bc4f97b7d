#pragma once
// Exceptions thrown by data sources. Repositories catch them and turn them into
// failures; catching a base class also catches its subclasses.

#include <QString>
#include <exception>
#include <optional>
#include <string>

#include "core/json/json_reader.h"

namespace qv {

class AppException : public std::exception {
 public:
  explicit AppException(QString message, std::optional<QString> code = std::nullopt)
      : message_(std::move(message)), code_(std::move(code)), what_(message_.toStdString()) {}
  const QString& message() const noexcept { return message_; }
  const std::optional<QString>& code() const noexcept { return code_; }
  const char* what() const noexcept override { return what_.c_str(); }

 private:
  QString message_;
  std::optional<QString> code_;
  std::string what_;
};

#define QV_DECLARE_EXCEPTION(Name, Base) \
  class Name : public Base {             \
   public:                               \
    using Base::Base;                    \
  };

QV_DECLARE_EXCEPTION(NetworkException, AppException)
QV_DECLARE_EXCEPTION(ConnectionException, NetworkException)
QV_DECLARE_EXCEPTION(TimeoutException, NetworkException)
QV_DECLARE_EXCEPTION(ServerException, AppException)
QV_DECLARE_EXCEPTION(BadRequestException, AppException)
QV_DECLARE_EXCEPTION(AuthException, AppException)
QV_DECLARE_EXCEPTION(UnauthorizedException, AuthException)
QV_DECLARE_EXCEPTION(ForbiddenException, AppException)
QV_DECLARE_EXCEPTION(NotFoundException, AppException)
// A 4xx answer of no kind above (409, 429 ...): a ServerException to every caller,
// told apart only where it matters that the request was refused, not carried out.
QV_DECLARE_EXCEPTION(RequestRefusedException, ServerException)
// A request sent again with its idempotency key after a send that got no answer,
// refused (a backend that refuses a key it has seen answers so): the refusal says
// nothing of the first send, which may have been carried out. A NetworkException to
// every caller, as the first send's time-out would have been.
QV_DECLARE_EXCEPTION(ResendRefusedException, NetworkException)
QV_DECLARE_EXCEPTION(CacheException, AppException)
// The app's own format error, distinct from any parser error of the platform.
QV_DECLARE_EXCEPTION(FormatException, AppException)

#undef QV_DECLARE_EXCEPTION

// A 422 answer; `errors` is the body's "errors" object when it had one.
class ValidationException : public AppException {
 public:
  explicit ValidationException(QString message, std::optional<Json> errors = std::nullopt,
                               std::optional<QString> code = std::nullopt)
      : AppException(std::move(message), std::move(code)), errors_(std::move(errors)) {}
  const std::optional<Json>& errors() const noexcept { return errors_; }

 private:
  std::optional<Json> errors_;
};

// Whether the server refused the request with a 4xx answer: it was not carried
// out. A 5xx answer, a time-out or a dropped connection leaves that unknown.
inline bool isRefusedByServer(const std::exception& error) {
  return dynamic_cast<const RequestRefusedException*>(&error) || dynamic_cast<const BadRequestException*>(&error) ||
         dynamic_cast<const AuthException*>(&error) || dynamic_cast<const ForbiddenException*>(&error) ||
         dynamic_cast<const NotFoundException*>(&error) || dynamic_cast<const ValidationException*>(&error);
}

}  // namespace qv
