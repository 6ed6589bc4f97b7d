#pragma once
// One use case per staking operation, each over StakingRepository.

#include <memory>

#include "core/usecases/usecase.h"
#include "features/staking/domain/repositories/staking_repository.h"

namespace qv::staking {

class StakingUseCaseBase {
 public:
  explicit StakingUseCaseBase(std::shared_ptr<StakingRepository> repository) : repository_(std::move(repository)) {}

 protected:
  std::shared_ptr<StakingRepository> repository_;
};

class GetStakingStatsUseCase : public UseCase<StakingStatsEntity, NoParams>, StakingUseCaseBase {
 public:
  using StakingUseCaseBase::StakingUseCaseBase;
  QCoro::Task<Result<StakingStatsEntity>> call(NoParams) override { return repository_->getStats(); }
};

class GetUserPositionsUseCase : public UseCase<QList<StakingPositionEntity>, GetUserPositionsParams>,
                                StakingUseCaseBase {
 public:
  using StakingUseCaseBase::StakingUseCaseBase;
  QCoro::Task<Result<QList<StakingPositionEntity>>> call(GetUserPositionsParams params) override {
    return repository_->getUserPositions(std::move(params.poolId), std::move(params.status));
  }
};

// No backend call lists pools: answers the not-available failure.
class GetStakingPoolsUseCase : public UseCase<QList<StakingPoolEntity>, GetStakingPoolsParams>, StakingUseCaseBase {
 public:
  using StakingUseCaseBase::StakingUseCaseBase;
  QCoro::Task<Result<QList<StakingPoolEntity>>> call(GetStakingPoolsParams params) override {
    return repository_->getPools(std::move(params));
  }
};

// No backend call gives a pool's analytics: answers the not-available failure.
class GetPoolAnalyticsUseCase : public UseCase<PoolAnalyticsEntity, GetPoolAnalyticsParams>, StakingUseCaseBase {
 public:
  using StakingUseCaseBase::StakingUseCaseBase;
  QCoro::Task<Result<PoolAnalyticsEntity>> call(GetPoolAnalyticsParams params) override {
    return repository_->getPoolAnalytics(std::move(params.poolId));
  }
};

// Stakes an amount in a pool; the backend's answer as sent.
class StakeUseCase : public UseCase<StakingActionAnswer, StakeParams>, StakingUseCaseBase {
 public:
  using StakingUseCaseBase::StakingUseCaseBase;
  QCoro::Task<Result<StakingActionAnswer>> call(StakeParams params) override {
    return repository_->stake(std::move(params));
  }
};

// Withdraws a position; the backend's answer as sent.
class WithdrawUseCase : public UseCase<StakingActionAnswer, WithdrawParams>, StakingUseCaseBase {
 public:
  using StakingUseCaseBase::StakingUseCaseBase;
  QCoro::Task<Result<StakingActionAnswer>> call(WithdrawParams params) override {
    return repository_->withdraw(std::move(params.positionId));
  }
};

// Claims a position's unclaimed rewards; the backend's answer as sent.
class ClaimRewardsUseCase : public UseCase<StakingActionAnswer, ClaimRewardsParams>, StakingUseCaseBase {
 public:
  using StakingUseCaseBase::StakingUseCaseBase;
  QCoro::Task<Result<StakingActionAnswer>> call(ClaimRewardsParams params) override {
    return repository_->claimRewards(std::move(params.positionId));
  }
};

}  // namespace qv::staking
