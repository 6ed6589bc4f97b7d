#pragma once
// The last fetched exchange wallets, kept in the encrypted store for five minutes
// so the wallet repository can answer when the backend cannot be reached.
//
// Entries: "cached_wallets" (the grouping by type text as JSON), its stamp
// "wallets_cache_timestamp" (milliseconds since the epoch, as text) and one
// "wallet_<id>" per wallet. "wallet_<id>" is a key inside the store, never a file
// name. No operation fails: a failed write leaves what was written, a failed or
// unreadable read clears the cache and gives none, a failed clear is ignored.

#include <QCoro/QCoroTask>
#include <memory>
#include <optional>

#include "features/wallet/data/models/wallet_model.h"

namespace qv {
class Clock;
class SecureStore;
}  // namespace qv

namespace qv::wallet {

inline const QString kCachedWalletsKey = QStringLiteral("cached_wallets");
inline const QString kWalletsCacheTimestampKey = QStringLiteral("wallets_cache_timestamp");
inline const QString kWalletKeyPrefix = QStringLiteral("wallet_");

class WalletCacheDataSource {
 public:
  // A copy is valid while it is at most five minutes old; a stamp in the future counts as valid.
  static constexpr qint64 kLifetimeMs = 5 * 60 * 1000;

  // `clock` must outlive the data source (the system clock or the registry's).
  WalletCacheDataSource(std::shared_ptr<SecureStore> store, Clock& clock);

  QCoro::Task<void> cacheWallets(WalletsByTypeText wallets);
  QCoro::Task<void> cacheWallet(WalletModel wallet);
  // The grouping as stored, or none when there is no valid copy.
  QCoro::Task<std::optional<WalletsByTypeText>> getCachedWallets();
  // Removes the copy, its stamp and every "wallet_" entry.
  QCoro::Task<void> clearWalletCache();

 private:
  std::shared_ptr<SecureStore> store_;
  Clock& clock_;
};

}  // namespace qv::wallet
