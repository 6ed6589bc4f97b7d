/*
 * Joins the remote and local data sources and turns their exceptions into Failure results. A
 * sign-in or registration goes to the backend first, then stores the tokens held by the remote
 * source, then caches the user, and reports success only after all of this. Sign-out runs the
 * other way: the remote session ends first, then the stored data is cleared. The status checks
 * read local data alone.
 */
#include "features/auth/data/repositories/auth_repository_impl.h"

#include <QLoggingCategory>

#include "core/async/when_all.h"
#include "core/config/app_config.h"
#include "core/errors/exception_text.h"
#include "core/errors/exceptions.h"

// Diagnostics name the kind of a failure, never the credentials or the answer.
Q_LOGGING_CATEGORY(lcAuthRepository, "qv.auth.repository")

namespace qv {

namespace {

enum class Operation { login, registration };

// An error with no failure of its own: unreachable-host texts become a network
// failure naming the configured address, anything else a server failure. The
// user reads an app exception's message; its kind stays in the diagnostics.
Failure unexpectedFailure(const std::exception& e, Operation op) {
  const QString text = exceptionText(e);
  qCDebug(lcAuthRepository).noquote() << (op == Operation::login ? "sign-in" : "registration") << "failed:" << text;
  // The match is case-sensitive and looks at the error's text, not its type, so "Connection
  // refused" gives a network failure while "connection refused" gives a server failure.
  if (text.contains(u"SocketException") || text.contains(u"Connection refused") ||
      text.contains(u"Failed host lookup")) {
    // The address is read only once the configuration is initialized; before that an empty text
    // stands in.
    const QString base = AppConfig::isInitialized() ? AppConfig::baseUrl() : QString();
    return NetworkFailure(QStringLiteral("Cannot reach ") + base +
                          QStringLiteral(". Check your internet connection and try again."));
  }
  return ServerFailure(
      (op == Operation::login ? QStringLiteral("Login failed: ") : QStringLiteral("Registration failed: ")) +
      errorMessageText(e));
}

// Sign-in and registration share one mapping; only sign-in singles out 403.
Failure mapSignInError(std::exception_ptr error, Operation op) {
  // Rethrowing lets the handlers sort the stored error by type. The first match wins, so a handler
  // for a derived kind must stay above that of its base, or it is never reached.
  try {
    std::rethrow_exception(error);
  } catch (const CacheException& e) {
    return CacheFailure(e.message(), e.code());
  } catch (const AuthException& e) {  // also 401
    return AuthFailure(e.message(), e.code());
  } catch (const ValidationException& e) {
    return ValidationFailure(e.message(), e.errors(), e.code());
  } catch (const BadRequestException& e) {
    return ValidationFailure(e.message(), std::nullopt, e.code());
  } catch (const ForbiddenException& e) {
    // A 403 on sign-in is a refusal of the user, so it becomes an AuthFailure with the backend's
    // message. On registration it takes the general path and usually ends as "Registration failed:
    // " plus the message.
    if (op == Operation::login) return AuthFailure(e.message(), e.code());
    return unexpectedFailure(e, op);
  } catch (const ServerException& e) {
    return ServerFailure(e.message(), e.code());
  } catch (const NetworkException& e) {  // also connection and time-out
    return NetworkFailure(e.message(), e.code());
  } catch (const std::exception& e) {
    return unexpectedFailure(e, op);
  } catch (...) {
    return ServerFailure(op == Operation::login ? QStringLiteral("Login failed")
                                                : QStringLiteral("Registration failed"));
  }
}

}  // namespace

AuthRepositoryImpl::AuthRepositoryImpl(std::shared_ptr<AuthRemoteDataSource> remote,
                                       std::shared_ptr<AuthLocalDataSource> local)
    : remote_(std::move(remote)), local_(std::move(local)) {}

// Must follow a successful remote call on the same remote_ object, since the tokens come from its
// memory. If saving them throws, the user is not cached.
QCoro::Task<void> AuthRepositoryImpl::storeSession(const UserModel& user) {
  const AuthSession session = remote_->session();
  // With no token, or an empty one, the stored tokens stay as they are and only the user is
  // cached.
  if (session.accessToken && !session.accessToken->isEmpty()) {
    // The third argument repeats the text of AuthLocalDataSourceImpl::kRefreshPlaceholder, as only
    // the interface is known here; change both together. A missing CSRF token or session id is
    // passed as empty text.
    co_await local_->saveTokens(*session.accessToken, session.csrfToken.value_or(QString()),
                                QStringLiteral("placeholder"), session.sessionId.value_or(QString()));
  }
  co_await local_->cacheUser(user);
}

QCoro::Task<Result<UserEntity>> AuthRepositoryImpl::login(QString email, QString password) {
  std::exception_ptr error;
  try {
    const UserModel user = co_await remote_->login(email, password);
    // Storing is part of the sign-in: if it throws, the caller gets a failure even though the
    // backend accepted the credentials.
    co_await storeSession(user);
    // The caller receives the UserEntity part; the received author record stays behind in the
    // UserModel that was handed to the cache.
    co_return user;
  } catch (...) {
    error = std::current_exception();
  }
  co_return fail(mapSignInError(error, Operation::login));
}

QCoro::Task<Result<UserEntity>> AuthRepositoryImpl::registerUser(QString firstName, QString lastName, QString email,
                                                                 QString password, std::optional<QString> ref,
                                                                 QString country, QString phone) {
  std::exception_ptr error;
  try {
    const UserModel user = co_await remote_->registerUser(firstName, lastName, email, password, ref, country, phone);
    co_await storeSession(user);
    co_return user;
  } catch (...) {
    error = std::current_exception();
  }
  co_return fail(mapSignInError(error, Operation::registration));
}

QCoro::Task<Result<void>> AuthRepositoryImpl::requestPasswordReset(QString email) {
  try {
    co_await remote_->requestPasswordReset(email);
    co_return Result<void>{};
  } catch (const ValidationException& e) {
    co_return fail(ValidationFailure(e.message(), e.errors(), e.code()));
  } catch (const NetworkException& e) {
    co_return fail(NetworkFailure(e.message(), e.code()));
  } catch (const ServerException& e) {
    co_return fail(ServerFailure(e.message(), e.code()));
  } catch (...) {
    // Other errors get this fixed text, so their own message does not reach the user.
    co_return fail(ServerFailure(QStringLiteral("Unexpected error during password reset request")));
  }
}

QCoro::Task<void> AuthRepositoryImpl::clearSession() {
  // QCoro tasks start running when called, so both clearings are under way before the await, and
  // an error in one does not keep the other from starting.
  co_await whenAll(local_->clearUserData(), local_->clearTokens());
}

QCoro::Task<Result<void>> AuthRepositoryImpl::logout() {
  co_await remote_->logout();
  // C++ forbids co_await inside a catch handler, so the handlers only note the failure and the
  // second attempt waits until after them.
  std::optional<Failure> failure;
  try {
    co_await clearSession();
    co_return Result<void>{};
  } catch (const NetworkException& e) {
    failure = NetworkFailure(e.message(), e.code());
  } catch (const ServerException& e) {
    failure = ServerFailure(e.message(), e.code());
  } catch (...) {
    failure = ServerFailure(QStringLiteral("Unexpected error during logout"));
  }
  // One more attempt; if that fails too, the error goes to the caller, which ends
  // signed out all the same.
  co_await clearSession();
  // Reports the first error even when the second attempt succeeded, so a failure here means that
  // the session data is cleared but the first try went wrong.
  co_return fail(*failure);
}

QCoro::Task<Result<bool>> AuthRepositoryImpl::isAuthenticated() {
  try {
    const bool tokens = co_await local_->hasValidTokens();
    const auto user = co_await local_->getCachedUser();
    // Both parts are needed: tokens without a cached user give false. The user is read even when
    // the tokens are missing, so an unreadable store gives a failure rather than false.
    co_return tokens&& user.has_value();
  } catch (const CacheException& e) {
    co_return fail(CacheFailure(e.message(), e.code()));
  } catch (...) {
    co_return fail(CacheFailure(QStringLiteral("Failed to check authentication status")));
  }
}

QCoro::Task<Result<std::optional<UserEntity>>> AuthRepositoryImpl::getCachedUser() {
  try {
    const auto user = co_await local_->getCachedUser();
    // No cached user is a success holding an empty optional; a failure is kept for reads that
    // threw.
    co_return user ? std::optional<UserEntity>(*user) : std::nullopt;
  } catch (const CacheException& e) {
    co_return fail(CacheFailure(e.message(), e.code()));
  } catch (...) {
    co_return fail(CacheFailure(QStringLiteral("Failed to get cached user")));
  }
}

}  // namespace qv
