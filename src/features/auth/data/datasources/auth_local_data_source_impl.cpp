/*
 * Keeps the tokens in the secure store and the user record in the preferences, turning store
 * errors into a CacheException with a text for each operation. Token writes and removals are
 * started as a batch, and allSucceeded waits for them before the result is judged. The preferences
 * calls finish at once, so those methods are coroutines only in form.
 */
#include "features/auth/data/datasources/auth_local_data_source_impl.h"

#include "core/errors/exceptions.h"
#include "core/storage/preferences_store.h"
#include "core/storage/secure_store.h"

namespace qv {

namespace {

// Awaits every task, even after one failed, so no store call outlives the
// operation; then reports whether any failed.
QCoro::Task<bool> allSucceeded(std::vector<QCoro::Task<void>> tasks) {
  bool ok = true;
  // The tasks are already running, so waiting in turn takes about as long as the slowest one. An
  // empty list counts as success, which is why callers also check how many were started.
  for (auto& task : tasks) {
    try {
      co_await task;
    } catch (...) {
      ok = false;
    }
  }
  co_return ok;
}

// The parameters are taken by value so that the suspended coroutine owns them, the store included,
// even if the data source goes away meanwhile.
QCoro::Task<std::optional<QString>> readOrFail(std::shared_ptr<SecureStore> store, QString key, QString failure) {
  bool failed = false;
  std::optional<QString> value;
  try {
    value = co_await store->read(key);
  } catch (...) {
    failed = true;
  }
  if (failed) throw CacheException(failure);
  co_return value;
}

}  // namespace

AuthLocalDataSourceImpl::AuthLocalDataSourceImpl(std::shared_ptr<SecureStore> secureStore,
                                                 std::shared_ptr<PreferencesStore> preferences)
    : secure_(std::move(secureStore)), preferences_(std::move(preferences)) {}

QCoro::Task<void> AuthLocalDataSourceImpl::saveTokens(QString accessToken, QString csrfToken, QString refreshToken,
                                                      QString sessionId) {
  // The caller's refresh token is not kept; a fixed placeholder is written under its key.
  Q_UNUSED(refreshToken);
  std::vector<QCoro::Task<void>> writes;
  try {
    // Started together; the operation ends when all four have.
    writes.push_back(secure_->write(kAccessToken, accessToken));
    writes.push_back(secure_->write(kRefreshToken, kRefreshPlaceholder));
    writes.push_back(secure_->write(kSessionId, sessionId));
    writes.push_back(secure_->write(kCsrfToken, csrfToken));
  } catch (...) {
  }
  // Counted before the vector is moved away. If starting the third write throws, two are in the
  // list: both are awaited, then the save is reported as failed.
  const bool complete = writes.size() == 4;
  const bool ok = co_await allSucceeded(std::move(writes));
  if (!ok || !complete) throw CacheException(QStringLiteral("Failed to save tokens"));
}

QCoro::Task<std::optional<QString>> AuthLocalDataSourceImpl::getAccessToken() {
  return readOrFail(secure_, kAccessToken, QStringLiteral("Failed to get access token"));
}

QCoro::Task<std::optional<QString>> AuthLocalDataSourceImpl::getSessionId() {
  return readOrFail(secure_, kSessionId, QStringLiteral("Failed to get session ID"));
}

QCoro::Task<bool> AuthLocalDataSourceImpl::hasValidTokens() {
  try {
    const auto access = co_await getAccessToken();
    const auto session = co_await getSessionId();
    co_return access.has_value() && session.has_value();
  } catch (...) {
  }
  co_return false;
}

QCoro::Task<void> AuthLocalDataSourceImpl::clearTokens() {
  std::vector<QCoro::Task<void>> removals;
  try {
    // The count checked below must change together with this list.
    for (const QString& key : {kAccessToken, kRefreshToken, kSessionId, kCsrfToken}) {
      removals.push_back(secure_->remove(key));
    }
  } catch (...) {
  }
  const bool complete = removals.size() == 4;
  const bool ok = co_await allSucceeded(std::move(removals));
  if (!ok || !complete) throw CacheException(QStringLiteral("Failed to clear tokens"));
}

QCoro::Task<void> AuthLocalDataSourceImpl::cacheUserJson(Json user) {
  bool stored = false;
  try {
    // With the replace handler, invalid UTF-8 in a field becomes a replacement character instead
    // of making dump throw.
    const std::string text = user.dump(-1, ' ', false, Json::error_handler_t::replace);
    stored = preferences_->setString(kUserData, json::toQString(text));
  } catch (...) {
    stored = false;
  }
  if (!stored) throw CacheException(QStringLiteral("Failed to cache user"));
  // This makes the function a coroutine, so the exception above travels in the task and surfaces
  // where it is awaited.
  co_return;
}

QCoro::Task<std::optional<Json>> AuthLocalDataSourceImpl::getCachedUserJson() {
  std::optional<QString> text;
  try {
    text = preferences_->getString(kUserData);
  } catch (...) {
    throw CacheException(QStringLiteral("Failed to get cached user"));
  }
  if (!text) co_return std::nullopt;
  Json user = json::parse(text->toUtf8());
  // Text that is valid JSON but not a record, such as "[]" or "5", is refused here.
  if (!user.is_object()) throw CacheException(QStringLiteral("Failed to get cached user"));
  co_return user;
}

QCoro::Task<void> AuthLocalDataSourceImpl::clearUserData() {
  bool removed = false;
  try {
    removed = preferences_->remove(kUserData);
  } catch (...) {
    removed = false;
  }
  if (!removed) throw CacheException(QStringLiteral("Failed to clear user data"));
  co_return;
}

}  // namespace qv
