#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <optional>

#include "core/errors/failures.h"
#include "core/json/json_reader.h"
#include "features/staking/domain/entities/staking_entities.h"

namespace qv::staking {

class StakingRepository {
 public:
  virtual ~StakingRepository() = default;
  virtual QCoro::Task<Result<StakingStatsEntity>> getStats() = 0;
  // In the order of the answer.
  virtual QCoro::Task<Result<QList<StakingPositionEntity>>> getUserPositions(std::optional<QString> poolId,
                                                                             std::optional<QString> status) = 0;
  // The answers of the three actions are kept as the backend sent them.
  virtual QCoro::Task<Result<StakingActionAnswer>> stake(StakeParams params) = 0;
  virtual QCoro::Task<Result<StakingActionAnswer>> withdraw(QString positionId) = 0;
  virtual QCoro::Task<Result<StakingActionAnswer>> claimRewards(QString positionId) = 0;
  virtual QCoro::Task<Result<QList<StakingPoolEntity>>> getPools(GetStakingPoolsParams params) = 0;
  virtual QCoro::Task<Result<PoolAnalyticsEntity>> getPoolAnalytics(QString poolId) = 0;
};

}  // namespace qv::staking
