/*
 * Stores a profile as JSON text and the time of caching under two separate keys. A read checks the
 * age first and parses the data only if it is fresh, so a missing timestamp hides a stored
 * profile. Callers see a failing store as an empty cache.
 */
#include "features/profile/data/datasources/profile_cache_manager.h"

#include "core/async/when_all.h"
#include "core/storage/secure_store.h"

namespace qv {

ProfileCacheManager::ProfileCacheManager(std::shared_ptr<SecureStore> store, Clock& clock)
    : store_(std::move(store)), clock_(clock) {}

QCoro::Task<void> ProfileCacheManager::cacheProfile(ProfileModel profile) {
  try {
    // Both texts are built before any write, so a profile that fails to serialise leaves the
    // stored pair as it was.
    const QString data = json::toQString(profile.toJson().dump());
    const QString stamp = json::toQString(json::isoUtc(clock_.now()));
    co_await whenAll(store_->write(kDataKey, data), store_->write(kTimestampKey, stamp));
  } catch (...) {
  }
}

QCoro::Task<void> ProfileCacheManager::cacheProfile(ProfileEntity profile) {
  co_await cacheProfile(ProfileModel::fromEntity(profile));
}

QCoro::Task<std::optional<QDateTime>> ProfileCacheManager::getCacheTimestamp() {
  try {
    const auto stamp = co_await store_->read(kTimestampKey);
    if (stamp) co_return json::parseIsoDateTime(*stamp);
  } catch (...) {
  }
  co_return std::nullopt;
}

QCoro::Task<bool> ProfileCacheManager::isCacheValid() {
  const auto stamp = co_await getCacheTimestamp();
  // The limit itself is stale: an age of 299,999 ms passes and 300,000 ms does not.
  co_return stamp&& clock_.nowMs() - stamp->toMSecsSinceEpoch() < kValidityMs;
}

QCoro::Task<std::optional<ProfileModel>> ProfileCacheManager::getCachedProfile() {
  if (!co_await isCacheValid()) co_return std::nullopt;
  // C++ does not allow co_await inside a catch handler, so the handler sets this flag and the
  // clearing waits until after the try block.
  bool unreadable = false;
  try {
    const auto data = co_await store_->read(kDataKey);
    if (!data) co_return std::nullopt;
    const Json json = json::parse(data->toStdString());
    // Text that is not JSON stays; the next fetch overwrites it.
    if (json.is_discarded()) co_return std::nullopt;
    co_return ProfileModel::fromJson(json, clock_);
  } catch (const json::TypeError&) {
    unreadable = true;
  } catch (...) {
  }
  if (unreadable) co_await clearCache();
  co_return std::nullopt;
}

QCoro::Task<void> ProfileCacheManager::clearCache() {
  try {
    co_await whenAll(store_->remove(kDataKey), store_->remove(kTimestampKey));
  } catch (...) {
  }
}

}  // namespace qv
