#include "features/wallet/data/datasources/wallet_cache_data_source.h"

#include "core/async/when_all.h"
#include "core/storage/json_entries.h"
#include "core/storage/secure_store.h"
#include "core/time/clock.h"

namespace qv::wallet {

namespace {

// The range of dates the stamp may name, in milliseconds either side of the epoch.
constexpr qint64 kLatestStampMs = 8'640'000'000'000'000LL;

// The stamp as milliseconds; throws when it is not a decimal integer within the date range.
qint64 stampMs(const QString& text) {
  bool ok = false;
  const qint64 ms = text.trimmed().toLongLong(&ok);
  if (!ok || ms > kLatestStampMs || ms < -kLatestStampMs) throw json::TypeError("wallet cache stamp is not a date");
  return ms;
}

QCoro::Task<void> writeCopyAndStamp(std::shared_ptr<SecureStore> store, Json groups, qint64 nowMs) {
  std::vector<QCoro::Task<void>> writes;
  writes.push_back(jsonEntry::write(store, kCachedWalletsKey, std::move(groups)));
  writes.push_back(jsonEntry::writeStamp(store, kWalletsCacheTimestampKey, nowMs));
  co_await whenAll(std::move(writes));
}

}  // namespace

WalletCacheDataSource::WalletCacheDataSource(std::shared_ptr<SecureStore> store, Clock& clock)
    : store_(std::move(store)), clock_(clock) {}

QCoro::Task<void> WalletCacheDataSource::cacheWallets(WalletsByTypeText wallets) {
  const auto store = store_;
  const qint64 nowMs = clock_.nowMs();
  try {
    auto written = writeCopyAndStamp(store, walletGroupsJson(wallets), nowMs);
    co_await std::move(written);
    for (const QString& key : wallets.keys()) {
      for (const WalletModel& wallet : *wallets.find(key)) {
        auto one = jsonEntry::write(store, kWalletKeyPrefix + wallet.id, wallet.toJson());
        co_await std::move(one);
      }
    }
  } catch (...) {
    // What was written stays; the next good fetch writes again.
  }
}

QCoro::Task<void> WalletCacheDataSource::cacheWallet(WalletModel wallet) {
  const auto store = store_;
  try {
    auto written = jsonEntry::write(store, kWalletKeyPrefix + wallet.id, wallet.toJson());
    co_await std::move(written);
  } catch (...) {
    // A per-wallet entry is only a copy.
  }
}

QCoro::Task<std::optional<WalletsByTypeText>> WalletCacheDataSource::getCachedWallets() {
  const auto store = store_;
  Clock& clock = clock_;
  bool unreadable = false;
  try {
    const std::optional<QString> stamp = co_await store->read(kWalletsCacheTimestampKey);
    if (!stamp) co_return std::nullopt;
    if (clock.nowMs() - stampMs(*stamp) > kLifetimeMs) {
      unreadable = true;  // expired: cleared like an unreadable copy
    } else {
      const std::optional<Json> cached = co_await jsonEntry::read(store, kCachedWalletsKey, jsonEntry::Shape::object);
      if (!cached) co_return std::nullopt;
      co_return walletGroupsFromJson(*cached);
    }
  } catch (...) {
    unreadable = true;
  }
  if (unreadable) {
    auto clear = clearWalletCache();
    co_await std::move(clear);
  }
  co_return std::nullopt;
}

QCoro::Task<void> WalletCacheDataSource::clearWalletCache() {
  const auto store = store_;
  try {
    const QHash<QString, QString> all = co_await store->readAll();
    std::vector<QCoro::Task<void>> removals;
    removals.push_back(store->remove(kCachedWalletsKey));
    removals.push_back(store->remove(kWalletsCacheTimestampKey));
    for (auto it = all.cbegin(); it != all.cend(); ++it)
      if (it.key().startsWith(kWalletKeyPrefix)) removals.push_back(store->remove(it.key()));
    co_await whenAll(std::move(removals));
  } catch (...) {
    // A clear that fails leaves the entries; an expired copy is cleared again at the next read.
  }
}

}  // namespace qv::wallet
