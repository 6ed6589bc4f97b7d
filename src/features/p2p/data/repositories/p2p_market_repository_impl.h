#pragma once

#include <memory>

#include "features/p2p/domain/repositories/p2p_market_repository.h"

namespace qv {
class NetworkInfo;
}

namespace qv::p2p {

class P2PRemoteDataSource;
class P2PLocalDataSource;
class P2PMarketRemoteDataSource;

// Asks NetworkInfo first; a ServerException becomes ServerFailure with its
// message, anything else UnknownFailure. The offer sources are held, not used.
class P2PMarketRepositoryImpl : public P2PMarketRepository {
 public:
  P2PMarketRepositoryImpl(std::shared_ptr<P2PRemoteDataSource> remote, std::shared_ptr<P2PLocalDataSource> local,
                          std::shared_ptr<NetworkInfo> network, std::shared_ptr<P2PMarketRemoteDataSource> market);

  QCoro::Task<Result<P2PMarketStatsEntity>> getMarketStats() override;
  QCoro::Task<Result<QList<P2PMarketHighlightEntity>>> getMarketHighlights() override;
  QCoro::Task<Result<QList<P2PTopCryptoEntity>>> getTopCryptos() override;
  QCoro::Task<Result<QList<P2PTopCryptoEntity>>> getTopCurrencies() override;

 private:
  std::shared_ptr<P2PRemoteDataSource> remote_;
  std::shared_ptr<P2PLocalDataSource> local_;
  std::shared_ptr<NetworkInfo> network_;
  std::shared_ptr<P2PMarketRemoteDataSource> market_;
};

}  // namespace qv::p2p
