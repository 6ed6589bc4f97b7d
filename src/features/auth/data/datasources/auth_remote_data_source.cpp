/*
 * Sends the sign-in, registration, password-reset and sign-out requests and turns the account
 * answers into a UserModel. An answer comes in one of two shapes: a "cookies" object, whose access
 * token supplies the id and role, or a full "user" object read strictly. The cookie shape also
 * fills session_, which the caller must fetch through session() after the request, since the
 * returned user carries no tokens. Sign-out empties session_ again.
 */
#include "features/auth/data/datasources/auth_remote_data_source.h"

#include "core/errors/exceptions.h"
#include "core/network/api_client.h"
#include "features/auth/data/models/token_claims.h"

namespace qv {

// The clock is kept by reference, so a clock passed in must outlive this object.
AuthRemoteDataSourceImpl::AuthRemoteDataSourceImpl(std::shared_ptr<ApiClient> api, const Clock& clock)
    : api_(std::move(api)), clock_(clock) {}

QCoro::Task<UserModel> AuthRemoteDataSourceImpl::login(QString email, QString password) {
  RequestOptions options;
  options.sendTimeoutMs = kLoginTimeoutMs;
  // Being the request's own limits, the 8 s also bound the whole sign-in: an
  // answer dripping in byte by byte cannot stretch it.
  options.receiveTimeoutMs = kLoginTimeoutMs;
  const Json body{{"email", json::toStd(email)}, {"password", json::toStd(password)}};
  try {
    const ApiResponse response = co_await api_->post(QStringLiteral("/api/auth/login/flutter"), body, options);
    if (response.status != 200) throw ServerException(QStringLiteral("Login failed"));
    // Reading the answer inside the try matters: a parsing error that is no AppException then
    // leaves as a ServerException, like other unexpected errors.
    co_return readLoginAnswer(response.data, email);
  } catch (const AppException&) {
    // Rethrown as it is, so the caller still sees the exact kind. Without this handler the next
    // one would flatten app exceptions that derive from std::exception into a general server
    // error.
    throw;
  } catch (const std::exception&) {
    throw ServerException(QStringLiteral("Unexpected error during login"));
  }
}

// Checks the shapes in a fixed order: two-factor first, so that such an account is stopped before
// any token is kept, then cookies, then a plain user.
UserModel AuthRemoteDataSourceImpl::readLoginAnswer(const Json& data, const QString& email) {
  json::requireObject(data, "login answer");
  const Json* twoFactor = json::find(data, "twoFactor");
  if (twoFactor && twoFactor->is_object()) {
    const Json* enabled = json::find(*twoFactor, "enabled");
    // Only the JSON value true counts. A number 1 or the text "true" does not, and reading goes on
    // as for an account without a second step.
    if (enabled && *enabled == true) {
      // No second step exists yet: the message ends the attempt.
      throw AuthException(QStringLiteral("2FA required for user ") + json::displayText(json::find(data, "id")) +
                          QStringLiteral(" with type ") + json::displayText(json::find(*twoFactor, "type")));
    }
  }
  const Json* cookies = json::find(data, "cookies");
  // Sign-in takes the cookie path only when "message" is there too. With cookies alone, the answer
  // must hold a "user" or it is refused as an unexpected format.
  if (cookies && json::find(data, "message")) return userFromAuthCookies(*cookies, email);
  const Json* user = json::find(data, "user");
  if (!user) throw FormatException(QStringLiteral("Unexpected response format from login API"));
  return UserModel::fromJson(*user);
}

QCoro::Task<UserModel> AuthRemoteDataSourceImpl::registerUser(QString firstName, QString lastName, QString email,
                                                              QString password, std::optional<QString> ref,
                                                              QString country, QString phone) {
  Json body{{"firstName", json::toStd(firstName)},
            {"lastName", json::toStd(lastName)},
            {"email", json::toStd(email)},
            {"password", json::toStd(password)}};
  if (ref) body["ref"] = json::toStd(*ref);
  if (!country.isEmpty()) body["country"] = json::toStd(country.toUpper());
  if (!phone.isEmpty()) body["phone"] = json::toStd(phone);
  try {
    const ApiResponse response = co_await api_->post(QStringLiteral("/api/auth/register"), body);
    if (response.status != 200) throw ServerException(QStringLiteral("Registration failed"));
    co_return readRegistrationAnswer(response.data, email, firstName, lastName);
  } catch (const AppException&) {
    throw;
  } catch (const std::exception&) {
    throw ServerException(QStringLiteral("Unexpected error during registration"));
  }
}

// Unlike sign-in, the cookie path needs no "message" here. The names typed by the user are passed
// along because the token claims do not supply them.
UserModel AuthRemoteDataSourceImpl::readRegistrationAnswer(const Json& data, const QString& email,
                                                           const QString& firstName, const QString& lastName) {
  json::requireObject(data, "registration answer");
  if (const Json* cookies = json::find(data, "cookies"))
    return userFromAuthCookies(*cookies, email, firstName, lastName);
  const Json* user = json::find(data, "user");
  if (!user) {
    const Json* message = json::find(data, "message");
    // Even a 200 answer counts as failed when it has neither cookies nor user; a message from the
    // backend then becomes the error text.
    throw ServerException(message ? json::displayText(message)
                                  : QStringLiteral("Registration completed but no account was returned"));
  }
  return UserModel::fromJson(*user);
}

UserModel AuthRemoteDataSourceImpl::userFromAuthCookies(const Json& cookies, const QString& email,
                                                        const std::optional<QString>& firstName,
                                                        const std::optional<QString>& lastName) {
  json::requireObject(cookies, "cookies");
  // Read before session_ is touched, so an answer without an access token throws and leaves the
  // former session in place.
  const QString accessToken = json::requiredString(cookies, "accessToken");
  // Replaces the session as a whole, so a session id or CSRF token from an earlier sign-in cannot
  // mix with the new access token.
  session_ =
      AuthSession{accessToken, json::nullableString(cookies, "sessionId"), json::nullableString(cookies, "csrfToken")};

  const TokenClaims claims = TokenClaims::fromToken(accessToken);
  // TokenClaims keeps the id in whatever JSON type was sent, while UserModel needs text: an id
  // sent as the number 42 ends here, "42" goes on.
  if (!claims.id.is_string()) throw json::TypeError("type error: the token's user id is not text");
  // Read once so that the three dates below are equal. They hold the local time of sign-in, not
  // the account's real dates, which this answer does not supply.
  const QDateTime now = clock_.now();
  UserModel user;
  user.id = json::toQString(claims.id.get<std::string>());
  // Sign-in passes no names, so its cookie answer gives the first name "User" and an empty last
  // name; registration passes both.
  user.firstName = firstName.value_or(QStringLiteral("User"));
  user.lastName = lastName.value_or(QString());
  user.email = email;
  user.emailVerified = true;
  user.status = QStringLiteral("ACTIVE");
  user.role = json::displayText(&claims.role);
  user.emailVerifiedAt = now;
  user.createdAt = now;
  user.updatedAt = now;
  return user;
}

QCoro::Task<void> AuthRemoteDataSourceImpl::requestPasswordReset(QString email) {
  const Json body{{"email", json::toStd(email)}};
  try {
    co_await api_->post(QStringLiteral("/api/auth/reset"), body);
  } catch (const AppException&) {
    throw;
  } catch (const std::exception&) {
    throw ServerException(QStringLiteral("Unexpected error during password reset request"));
  }
}

QCoro::Task<void> AuthRemoteDataSourceImpl::logout() {
  try {
    co_await api_->post(QStringLiteral("/api/auth/logout"));
  } catch (...) {
    // The session is cleared locally whatever the backend says.
  }
  // Stands after the try block so that it runs whether the request succeeded or threw.
  clearTokens();
}

}  // namespace qv
