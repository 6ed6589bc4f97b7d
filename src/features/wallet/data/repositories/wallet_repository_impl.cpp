/*
 * Serves wallets grouped by type, from the backend when online and from the cache when offline or
 * when the fetch fails, and serves the performance summary from the backend alone. A good fetch is
 * converted, stored and returned by fetchAndCache; byType does the grouping for both origins.
 * Inner try blocks catch request errors, while outer ones catch what the connectivity check or the
 * cache fallback throws, so the two get different message prefixes.
 */
#include "features/wallet/data/repositories/wallet_repository_impl.h"

#include "core/errors/exception_text.h"
#include "core/network/network_info.h"
#include "features/wallet/data/datasources/wallet_cache_data_source.h"
#include "features/wallet/data/datasources/wallet_remote_data_source.h"

namespace qv::wallet {

namespace {

// Rethrowing is the way to reach the exception behind the pointer. The pointer must not be null,
// so callers pass only what a catch block has stored.
QString caughtText(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return errorMessageText(e);
  } catch (...) {
    return QStringLiteral("unknown error");
  }
}

// The grouping by type: keys turned into types, in order. Fetched wallets become
// plain entities; cached ones stay wire records.
WalletsByType byType(const WalletsByTypeText& groups, bool asPlainEntities) {
  WalletsByType typed;
  for (const QString& key : groups.keys()) {
    QList<WalletEntity> wallets;
    // The key comes from the same groups, so find has an entry to dereference.
    for (const WalletModel& wallet : *groups.find(key))
      wallets.append(asPlainEntities ? wallet.toEntity() : WalletEntity(wallet));
    typed.insert(parseWalletType(key), wallets);
  }
  return typed;
}

QCoro::Task<WalletsByType> fetchAndCache(std::shared_ptr<WalletRemoteDataSource> remote,
                                         std::shared_ptr<WalletCacheDataSource> cache) {
  const WalletsByTypeText groups = co_await remote->getWallets();
  // Conversion comes before storing, so a model that fails to convert leaves the cache untouched.
  // The cache receives the text-keyed groups, not the typed result.
  const WalletsByType typed = byType(groups, true);
  auto stored = cache->cacheWallets(groups);
  co_await std::move(stored);
  co_return WalletsByType(typed);
}

}  // namespace

WalletRepositoryImpl::WalletRepositoryImpl(std::shared_ptr<WalletRemoteDataSource> remote,
                                           std::shared_ptr<WalletCacheDataSource> cache,
                                           std::shared_ptr<NetworkInfo> network)
    : remote_(std::move(remote)), cache_(std::move(cache)), network_(std::move(network)) {}

QCoro::Task<Result<WalletsByType>> WalletRepositoryImpl::getWallets() {
  // Local copies live in the coroutine frame and keep the collaborators alive across each
  // suspension, even if the repository is destroyed meanwhile.
  const auto remote = remote_;
  const auto cache = cache_;
  const auto network = network_;
  std::exception_ptr error;
  try {
    if (!co_await network->isConnected()) {
      const std::optional<WalletsByTypeText> cached = co_await cache->getCachedWallets();
      if (!cached)
        co_return fail(NetworkFailure(QStringLiteral("No internet connection and no cached data available")));
      co_return byType(*cached, false);
    }
    try {
      co_return co_await fetchAndCache(remote, cache);
    } catch (...) {
      // The error is saved for later because co_await is not allowed inside a catch handler, and
      // the fallback has to await the cache. A failure while storing fetched wallets lands here
      // too.
      error = std::current_exception();
    }
    const std::optional<WalletsByTypeText> cached = co_await cache->getCachedWallets();
    if (!cached) co_return fail(ServerFailure(QStringLiteral("Failed to get wallets: ") + caughtText(error)));
    co_return byType(*cached, false);
  } catch (...) {
    error = std::current_exception();
  }
  co_return fail(ServerFailure(QStringLiteral("Unexpected error: ") + caughtText(error)));
}

QCoro::Task<Result<WalletPerformance>> WalletRepositoryImpl::getWalletPerformance() {
  const auto remote = remote_;
  const auto network = network_;
  std::exception_ptr error;
  try {
    if (!co_await network->isConnected())
      co_return fail(NetworkFailure(QStringLiteral("No internet connection - cannot fetch performance data")));
    try {
      co_return co_await remote->getWalletPerformance();
    } catch (...) {
      // Caught separately from the outer handler so that a failed request keeps its own prefix;
      // there is no cache to fall back on.
      error = std::current_exception();
    }
    co_return fail(ServerFailure(QStringLiteral("Failed to get wallet performance: ") + caughtText(error)));
  } catch (...) {
    error = std::current_exception();
  }
  co_return fail(ServerFailure(QStringLiteral("Unexpected error: ") + caughtText(error)));
}

}  // namespace qv::wallet
