/*
 * Runs the profile operations against the remote data source and turns whatever it throws into a
 * Failure. Each coroutine awaits one remote call, captures any exception, and passes it to
 * mapError with the texts for that operation. updateBody builds the partial JSON for an update,
 * leaving out values that are none and objects that end up empty. The only state is the shared
 * data source, so the operations need no particular order.
 */
#include "features/profile/data/repositories/profile_repository_impl.h"

#include "core/errors/exception_text.h"
#include "core/errors/exceptions.h"

namespace qv {

namespace {

// How one operation reports the errors it can name; the rest become server failures.
struct ErrorTexts {
  QString fallback;                     // when the client's exception has no message
  std::optional<QString> notFound;      // a 404 named as "not found"
  std::optional<QString> badRequest;    // a 400 as a validation failure with this text,
  bool badRequestKeepsMessage = false;  // or with the server's own message when it has one
};

// Rethrows the captured exception to sort it by type. Handlers are tried from top to bottom, and
// NotFoundException and BadRequestException are AppExceptions too, so their handlers must stay
// above the general one or the special texts would never be used.
Failure mapError(std::exception_ptr error, const ErrorTexts& texts) {
  const auto orFallback = [&](const AppException& e) { return e.message().isEmpty() ? texts.fallback : e.message(); };
  try {
    std::rethrow_exception(error);
  } catch (const UnauthorizedException&) {
    return UnauthorizedFailure(QStringLiteral("Authentication required"));
  } catch (const NotFoundException& e) {
    // Without a notFound text, a 404 is reported as a plain server failure.
    if (texts.notFound) return NotFoundFailure(*texts.notFound);
    return ServerFailure(orFallback(e));
  } catch (const BadRequestException& e) {
    if (texts.badRequest) {
      // For an update, a 400 with the message "Bad phone" gives that message and one with no
      // message gives "Invalid profile data". With the flag off, the fixed text wins either way.
      const bool own = texts.badRequestKeepsMessage && !e.message().isEmpty();
      return ValidationFailure(own ? e.message() : *texts.badRequest);
    }
    return ServerFailure(orFallback(e));
  } catch (const AppException& e) {
    return ServerFailure(orFallback(e));
  } catch (const std::exception& e) {
    return ServerFailure(exceptionText(e));
  } catch (...) {
    return ServerFailure(texts.fallback);
  }
}

template <class T>
void setIfPresent(Json& obj, const char* key, const std::optional<T>& value) {
  // A value that is none leaves the key out instead of sending null, so the body names only what
  // the caller gave.
  if (value) obj[key] = json::orNull(value);
}

void setIfNotEmpty(Json& obj, const char* key, Json value) {
  // An object with no keys counts as empty, so it is dropped along with its key.
  if (!value.empty()) obj[key] = std::move(value);
}

}  // namespace

ProfileRepositoryImpl::ProfileRepositoryImpl(std::shared_ptr<ProfileRemoteDataSource> remote)
    : remote_(std::move(remote)) {}

// Built from the inside out: each nested object is filled first and attached only if something
// went in. A profile whose only value is the city "Oslo" gives
// {"profile":{"location":{"city":"Oslo"}}}; one with no values adds nothing, and the body may stay
// {}.
Json ProfileRepositoryImpl::updateBody(const std::optional<QString>& firstName, const std::optional<QString>& lastName,
                                       const std::optional<QString>& phone,
                                       const std::optional<ProfileInfoEntity>& profile,
                                       const std::optional<NotificationSettingsEntity>& settings) {
  Json body = Json::object();
  setIfPresent(body, "firstName", firstName);
  setIfPresent(body, "lastName", lastName);
  setIfPresent(body, "phone", phone);
  if (profile) {
    Json info = Json::object();
    setIfPresent(info, "bio", profile->bio);
    if (const auto& l = profile->location) {
      Json location = Json::object();
      setIfPresent(location, "address", l->address);
      setIfPresent(location, "city", l->city);
      setIfPresent(location, "country", l->country);
      setIfPresent(location, "zip", l->zip);
      // Has to follow the last location key, because the object is moved away here.
      setIfNotEmpty(info, "location", std::move(location));
    }
    if (const auto& s = profile->social) {
      Json social = Json::object();
      setIfPresent(social, "twitter", s->twitter);
      setIfPresent(social, "dribbble", s->dribbble);
      setIfPresent(social, "instagram", s->instagram);
      setIfPresent(social, "github", s->github);
      setIfPresent(social, "gitlab", s->gitlab);
      setIfPresent(social, "telegram", s->telegram);
      setIfNotEmpty(info, "social", std::move(social));
    }
    // Comes after location and social, since whether they were attached decides if info is empty.
    setIfNotEmpty(body, "profile", std::move(info));
  }
  if (settings) {
    Json s = Json::object();
    setIfPresent(s, "email", settings->email);
    setIfPresent(s, "sms", settings->sms);
    setIfPresent(s, "push", settings->push);
    setIfNotEmpty(body, "settings", std::move(s));
  }
  return body;
}

QCoro::Task<Result<ProfileModel>> ProfileRepositoryImpl::getProfile() {
  std::exception_ptr error;
  try {
    co_return co_await remote_->getProfile();
  } catch (...) {
    // Only captured here; the mapping happens after the handler, where mapError can rethrow it.
    error = std::current_exception();
  }
  // No badRequest text is given, so a 400 becomes a server failure here.
  co_return fail(mapError(
      error, {.fallback = QStringLiteral("Failed to get profile"), .notFound = QStringLiteral("Profile not found")}));
}

// The parameters are taken by value and so live in the coroutine's frame, which keeps them valid
// while the remote call is suspended.
QCoro::Task<Result<void>> ProfileRepositoryImpl::updateProfile(std::optional<QString> firstName,
                                                               std::optional<QString> lastName,
                                                               std::optional<QString> phone,
                                                               std::optional<ProfileInfoEntity> profile,
                                                               std::optional<NotificationSettingsEntity> settings) {
  std::exception_ptr error;
  try {
    co_await remote_->updateProfile(updateBody(firstName, lastName, phone, profile, settings));
    co_return Result<void>{};
  } catch (...) {
    error = std::current_exception();
  }
  // Keeps the server's own message for a 400, falling back to the fixed text when that message is
  // empty.
  co_return fail(mapError(error, {.fallback = QStringLiteral("Failed to update profile"),
                                  .badRequest = QStringLiteral("Invalid profile data"),
                                  .badRequestKeepsMessage = true}));
}

QCoro::Task<Result<void>> ProfileRepositoryImpl::toggleTwoFactor(bool enabled) {
  std::exception_ptr error;
  try {
    co_await remote_->toggleTwoFactor(enabled);
    co_return Result<void>{};
  } catch (...) {
    error = std::current_exception();
  }
  // With only a fallback set, 404 and 400 both become server failures carrying the exception's
  // message, or this text if it has none.
  co_return fail(mapError(error, {.fallback = QStringLiteral("Failed to toggle two-factor authentication")}));
}

QCoro::Task<Result<TwoFactorSecretAnswer>> ProfileRepositoryImpl::generateTwoFactorSecret(
    QString type, std::optional<QString> phoneNumber) {
  std::exception_ptr error;
  try {
    TwoFactorSecretAnswer answer;
    // The remote JSON is passed on unchecked; its keys are not looked at here.
    answer.data = co_await remote_->generateTwoFactorSecret(type, phoneNumber);
    co_return answer;
  } catch (...) {
    error = std::current_exception();
  }
  co_return fail(mapError(error, {.fallback = QStringLiteral("Failed to generate two-factor secret")}));
}

QCoro::Task<Result<void>> ProfileRepositoryImpl::verifyTwoFactorSetup(QString code, QString secret, QString type) {
  std::exception_ptr error;
  try {
    co_await remote_->verifyTwoFactorSetup(code, secret, type);
    co_return Result<void>{};
  } catch (...) {
    error = std::current_exception();
  }
  // badRequestKeepsMessage stays false, so a 400 reads "Invalid verification code" whatever the
  // server said.
  co_return fail(mapError(error, {.fallback = QStringLiteral("Failed to verify two-factor setup"),
                                  .badRequest = QStringLiteral("Invalid verification code")}));
}

}  // namespace qv
