#pragma once

#include <memory>

#include "features/p2p/domain/repositories/p2p_matching_repository.h"

namespace qv {
class Clock;
class NetworkInfo;
}  // namespace qv

namespace qv::p2p {

class P2PRemoteDataSource;
class P2PLocalDataSource;

// Posts the criteria as given and reads the answers; nothing is kept. Both calls
// need the network and map a ServerException to ServerFailure, a NetworkException
// to NetworkFailure and anything else (an answer of the wrong shape) to
// UnknownFailure. The local cache is held but not used.
class P2PMatchingRepositoryImpl : public P2PMatchingRepository {
 public:
  P2PMatchingRepositoryImpl(std::shared_ptr<P2PRemoteDataSource> remote, std::shared_ptr<P2PLocalDataSource> local,
                            std::shared_ptr<NetworkInfo> network);
  // `clock` dates the matches that come without dates.
  P2PMatchingRepositoryImpl(std::shared_ptr<P2PRemoteDataSource> remote, std::shared_ptr<P2PLocalDataSource> local,
                            std::shared_ptr<NetworkInfo> network, const Clock& clock);

  QCoro::Task<Result<GuidedMatchingResponse>> findMatches(GuidedMatchingParams params) override;
  QCoro::Task<Result<PriceComparisonResponse>> comparePrices(ComparePricesParams params) override;

 private:
  std::shared_ptr<P2PRemoteDataSource> remote_;
  std::shared_ptr<P2PLocalDataSource> local_;
  std::shared_ptr<NetworkInfo> network_;
  const Clock& clock_;
};

}  // namespace qv::p2p
