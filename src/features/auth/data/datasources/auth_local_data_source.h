#pragma once
// The session kept between sign-in and sign-out: the tokens in the encrypted
// store, the signed-in user record in the preferences store. Whether somebody is
// signed in is answered from these alone, without a network call.

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

#include "core/json/json_reader.h"
#include "features/auth/data/models/user_model.h"

namespace qv {

class AuthLocalDataSource {
 public:
  virtual ~AuthLocalDataSource() = default;

  // Every operation but hasValidTokens throws CacheException with its own text.
  virtual QCoro::Task<void> saveTokens(QString accessToken, QString csrfToken, QString refreshToken,
                                       QString sessionId) = 0;
  virtual QCoro::Task<std::optional<QString>> getAccessToken() = 0;
  virtual QCoro::Task<std::optional<QString>> getSessionId() = 0;
  // Both "access_token" and "session_id" present (an empty text counts); false on any error.
  virtual QCoro::Task<bool> hasValidTokens() = 0;
  virtual QCoro::Task<void> clearTokens() = 0;
  // The signed-in user record in its JSON form, stored as JSON text under "user_data".
  virtual QCoro::Task<void> cacheUserJson(Json user) = 0;
  // None when "user_data" is absent; throws when it is not a JSON object.
  virtual QCoro::Task<std::optional<Json>> getCachedUserJson() = 0;
  virtual QCoro::Task<void> clearUserData() = 0;

  // The typed user record over the two above. The stored copy leaves out the
  // two-factor secret (the preferences file is not encrypted); a record that does
  // not read throws CacheException "Failed to get cached user".
  QCoro::Task<void> cacheUser(UserModel user);
  QCoro::Task<std::optional<UserModel>> getCachedUser();
};

}  // namespace qv
