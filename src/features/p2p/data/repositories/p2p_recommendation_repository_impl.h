#pragma once

#include <memory>

#include "features/p2p/domain/repositories/p2p_recommendation_repository.h"

namespace qv {
class NetworkInfo;
}

namespace qv::p2p {

class P2PRecommendationRemoteDataSource;
class P2PRecommendationLocalDataSource;

// Online: fetch, store, answer; offline: the cached value. A change tells the
// backend first and touches the cache only after it answered; offline it is
// refused with NetworkFailure "No internet connection". Every other failure is
// UnknownFailure with the caught error's text.
class P2PRecommendationRepositoryImpl : public P2PRecommendationRepository {
 public:
  P2PRecommendationRepositoryImpl(std::shared_ptr<P2PRecommendationRemoteDataSource> remote,
                                  std::shared_ptr<P2PRecommendationLocalDataSource> local,
                                  std::shared_ptr<NetworkInfo> network);

  QCoro::Task<Result<P2PRecommendationPreferences>> getPreferences() override;
  QCoro::Task<Result<qint64>> getUnreadCount() override;
  QCoro::Task<Result<void>> markAllAsRead() override;
  QCoro::Task<Result<QList<P2PRecommendationEntity>>> getRecommendations() override;
  QCoro::Task<Result<void>> markAsRead(QString id) override;
  QCoro::Task<Result<void>> deleteRecommendation(QString id) override;
  QCoro::Task<Result<void>> updatePreferences(P2PRecommendationPreferences preferences) override;
  QCoro::Task<Result<void>> createPriceAlert(P2PRecommendationPreferences alert) override;

 private:
  std::shared_ptr<P2PRecommendationRemoteDataSource> remote_;
  std::shared_ptr<P2PRecommendationLocalDataSource> local_;
  std::shared_ptr<NetworkInfo> network_;
};

}  // namespace qv::p2p
