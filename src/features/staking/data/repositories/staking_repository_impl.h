#pragma once

#include <memory>

#include "features/staking/domain/repositories/staking_repository.h"

namespace qv::staking {

class StakingRemoteDataSource;

// Asks no connectivity check. Its own mapping: a NetworkException (of any kind)
// gives NetworkFailure "Network error", a ServerException ServerFailure with its
// message, anything else ServerFailure with the error's text; the not-available
// error gives the not-available failure.
class StakingRepositoryImpl : public StakingRepository {
 public:
  explicit StakingRepositoryImpl(std::shared_ptr<StakingRemoteDataSource> remote) : remote_(std::move(remote)) {}

  QCoro::Task<Result<StakingStatsEntity>> getStats() override;
  QCoro::Task<Result<QList<StakingPositionEntity>>> getUserPositions(std::optional<QString> poolId,
                                                                     std::optional<QString> status) override;
  QCoro::Task<Result<StakingActionAnswer>> stake(StakeParams params) override;
  QCoro::Task<Result<StakingActionAnswer>> withdraw(QString positionId) override;
  QCoro::Task<Result<StakingActionAnswer>> claimRewards(QString positionId) override;
  QCoro::Task<Result<QList<StakingPoolEntity>>> getPools(GetStakingPoolsParams params) override;
  QCoro::Task<Result<PoolAnalyticsEntity>> getPoolAnalytics(QString poolId) override;

 private:
  std::shared_ptr<StakingRemoteDataSource> remote_;
};

// The mapping above, for the error `error`.
Failure stakingFailure(const std::exception_ptr& error);

}  // namespace qv::staking
