#pragma once

#include <QCoro/QCoroTask>
#include <memory>
#include <optional>

#include "core/time/clock.h"
#include "features/profile/data/models/profile_model.h"

namespace qv {

class SecureStore;

// The last fetched profile in the encrypted store, served for less than five
// minutes after it was cached. Never fails: store errors are swallowed and reads
// give none.
class ProfileCacheManager {
 public:
  static constexpr qint64 kValidityMs = 5 * 60 * 1000;
  static inline const QString kDataKey = QStringLiteral("cached_profile_data");
  static inline const QString kTimestampKey = QStringLiteral("cached_profile_timestamp");

  explicit ProfileCacheManager(std::shared_ptr<SecureStore> store, Clock& clock = Clock::system());

  QCoro::Task<void> cacheProfile(ProfileModel profile);
  // A profile that is not a wire record is converted first (see ProfileModel::fromEntity).
  QCoro::Task<void> cacheProfile(ProfileEntity profile);
  // None when the cache is empty or stale; a record that no longer reads is removed.
  QCoro::Task<std::optional<ProfileModel>> getCachedProfile();
  QCoro::Task<std::optional<QDateTime>> getCacheTimestamp();
  // A timestamp in the future counts as valid.
  QCoro::Task<bool> isCacheValid();
  QCoro::Task<void> clearCache();

 private:
  std::shared_ptr<SecureStore> store_;
  Clock& clock_;
};

}  // namespace qv
