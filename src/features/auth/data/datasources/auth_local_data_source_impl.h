/*
 * Declares the device-side keeper of a sign-in: token keys for the encrypted store, a user-data
 * key for the preferences store, and the coroutines that save, read and clear both groups. Tokens
 * and user record have separate clearing calls, so a full sign-out needs clearTokens as well as
 * clearUserData.
 */
#pragma once

#include <memory>

#include "features/auth/data/datasources/auth_local_data_source.h"

namespace qv {

class PreferencesStore;
class SecureStore;

class AuthLocalDataSourceImpl : public AuthLocalDataSource {
 public:
  // Encrypted store keys.
  static inline const QString kAccessToken = QStringLiteral("access_token");
  static inline const QString kRefreshToken = QStringLiteral("refresh_token");
  static inline const QString kSessionId = QStringLiteral("session_id");
  static inline const QString kCsrfToken = QStringLiteral("csrf_token");
  // Preferences store key.
  static inline const QString kUserData = QStringLiteral("user_data");
  // No refresh token exists in this system; the key always holds this text.
  static inline const QString kRefreshPlaceholder = QStringLiteral("placeholder");

  AuthLocalDataSourceImpl(std::shared_ptr<SecureStore> secureStore, std::shared_ptr<PreferencesStore> preferences);

  // The texts are taken by value because a coroutine can outlive the caller's objects once it
  // suspends. All four are QString, so a swapped pair still compiles: the order is access, CSRF,
  // refresh, session.
  QCoro::Task<void> saveTokens(QString accessToken, QString csrfToken, QString refreshToken,
                               QString sessionId) override;
  QCoro::Task<std::optional<QString>> getAccessToken() override;
  QCoro::Task<std::optional<QString>> getSessionId() override;
  QCoro::Task<bool> hasValidTokens() override;
  QCoro::Task<void> clearTokens() override;
  QCoro::Task<void> cacheUserJson(Json user) override;
  QCoro::Task<std::optional<Json>> getCachedUserJson() override;
  QCoro::Task<void> clearUserData() override;

 private:
  std::shared_ptr<SecureStore> secure_;
  std::shared_ptr<PreferencesStore> preferences_;
};

}  // namespace qv
