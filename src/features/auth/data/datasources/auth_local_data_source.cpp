#include "features/auth/data/datasources/auth_local_data_source.h"

#include "core/errors/exceptions.h"

namespace qv {

QCoro::Task<void> AuthLocalDataSource::cacheUser(UserModel user) {
  // The preferences file is not encrypted: the two-factor secret stays out of it.
  if (user.twoFactor) user.twoFactor->secret.reset();
  co_await cacheUserJson(user.toJson());
}

QCoro::Task<std::optional<UserModel>> AuthLocalDataSource::getCachedUser() {
  const std::optional<Json> record = co_await getCachedUserJson();
  if (!record) co_return std::nullopt;
  std::optional<UserModel> user;
  try {
    user = UserModel::fromJson(*record);
  } catch (const std::exception&) {
    throw CacheException(QStringLiteral("Failed to get cached user"));
  }
  co_return user;
}

}  // namespace qv
