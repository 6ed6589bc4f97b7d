/*
 * Turns a caught exception into text by testing its dynamic type: the AppException family first,
 * then PlainException, then what(). exceptionText puts the kind's name before the message, while
 * errorMessageText drops it for the AppException family and hands everything else to
 * exceptionText.
 */
#include "core/errors/exception_text.h"

#include "core/errors/exceptions.h"
#include "core/errors/plain_exception.h"

namespace qv {

namespace {

template <class T>
bool is(const std::exception& e) {
  return dynamic_cast<const T*>(&e) != nullptr;
}

// Most derived kinds first.
QString kindOf(const AppException& e) {
  // Connection and Timeout derive from NetworkException, and Unauthorized from AuthException, so
  // each must be tested before its base or it would take the base's name. A
  // RequestRefusedException has no line of its own and reads as "ServerException".
  if (is<ConnectionException>(e)) return QStringLiteral("ConnectionException");
  if (is<TimeoutException>(e)) return QStringLiteral("TimeoutException");
  if (is<NetworkException>(e)) return QStringLiteral("NetworkException");
  if (is<ServerException>(e)) return QStringLiteral("ServerException");
  if (is<BadRequestException>(e)) return QStringLiteral("BadRequestException");
  if (is<UnauthorizedException>(e)) return QStringLiteral("UnauthorizedException");
  if (is<AuthException>(e)) return QStringLiteral("AuthException");
  if (is<ForbiddenException>(e)) return QStringLiteral("ForbiddenException");
  if (is<NotFoundException>(e)) return QStringLiteral("NotFoundException");
  if (is<CacheException>(e)) return QStringLiteral("CacheException");
  if (is<FormatException>(e)) return QStringLiteral("FormatException");
  if (is<ValidationException>(e)) return QStringLiteral("ValidationException");
  return QStringLiteral("AppException");
}

}  // namespace

QString exceptionText(const std::exception& error) {
  if (const auto* app = dynamic_cast<const AppException*>(&error))
    return kindOf(*app) + QStringLiteral(": ") + app->message();
  if (const auto* plain = dynamic_cast<const PlainException*>(&error)) return plain->toString();
  // The exceptions of qv::core_error end here, as they share only std::exception with the others;
  // their text is the bare message.
  return QString::fromUtf8(error.what());
}

QString errorMessageText(const std::exception& error) {
  if (const auto* app = dynamic_cast<const AppException*>(&error)) return app->message();
  return exceptionText(error);
}

}  // namespace qv
