#pragma once
// Wallets from the backend, stored in the wallet cache after each good fetch and
// read from it when a fetch fails:
// - no copy either: ServerFailure "Failed to get wallets: <error>";
// - offline without a copy: NetworkFailure "No internet connection and no cached data available".
// The summary is never cached: ServerFailure "Failed to get wallet performance: <error>",
// offline NetworkFailure "No internet connection - cannot fetch performance data".

#include <memory>

#include "features/wallet/domain/repositories/wallet_repository.h"

namespace qv {
class NetworkInfo;
}

namespace qv::wallet {

class WalletCacheDataSource;
class WalletRemoteDataSource;

class WalletRepositoryImpl : public WalletRepository {
 public:
  WalletRepositoryImpl(std::shared_ptr<WalletRemoteDataSource> remote, std::shared_ptr<WalletCacheDataSource> cache,
                       std::shared_ptr<NetworkInfo> network);

  QCoro::Task<Result<WalletsByType>> getWallets() override;
  QCoro::Task<Result<WalletPerformance>> getWalletPerformance() override;

 private:
  std::shared_ptr<WalletRemoteDataSource> remote_;
  std::shared_ptr<WalletCacheDataSource> cache_;
  std::shared_ptr<NetworkInfo> network_;
};

}  // namespace qv::wallet
