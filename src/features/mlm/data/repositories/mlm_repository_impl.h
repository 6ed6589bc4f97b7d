#pragma once

#include <memory>

#include "features/mlm/domain/repositories/mlm_repository.h"

namespace qv {
class Clock;
class NetworkInfo;
}  // namespace qv

namespace qv::mlm {

class MlmRemoteDataSource;

// Asks NetworkInfo first; every error becomes UnknownFailure "An unexpected error
// occurred: " + its text. Rewards that do not read are left out of their page.
class MlmRepositoryImpl : public MlmRepository {
 public:
  // Records without a creation time take `clock`'s now.
  MlmRepositoryImpl(std::shared_ptr<MlmRemoteDataSource> remote, std::shared_ptr<NetworkInfo> network);
  MlmRepositoryImpl(std::shared_ptr<MlmRemoteDataSource> remote, std::shared_ptr<NetworkInfo> network,
                    const Clock& clock);

  QCoro::Task<Result<MlmNetworkEntity>> getNetwork() override;
  QCoro::Task<Result<QList<MlmRewardEntity>>> getRewards(qint64 page, qint64 size) override;
  QCoro::Task<Result<QList<MlmReferralEntity>>> getReferrals(qint64 page, qint64 perPage) override;
  QCoro::Task<Result<bool>> claimReward(QString rewardId) override;
  QCoro::Task<Result<MlmDashboardEntity>> getDashboard(QString period) override;
  QCoro::Task<Result<QList<MlmConditionEntity>>> getConditions() override;

 private:
  std::shared_ptr<MlmRemoteDataSource> remote_;
  std::shared_ptr<NetworkInfo> network_;
  const Clock* clock_;
};

}  // namespace qv::mlm
