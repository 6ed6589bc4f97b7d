#pragma once
// The affiliate add-on's operations. The dashboard and the reward conditions
// have no backend call: they answer the not-available failure.

#include <QCoro/QCoroTask>
#include <QList>

#include "core/errors/failures.h"
#include "features/mlm/domain/entities/mlm_entities.h"

namespace qv::mlm {

class MlmRepository {
 public:
  virtual ~MlmRepository() = default;
  virtual QCoro::Task<Result<MlmNetworkEntity>> getNetwork() = 0;
  // The rewards of one page that read; the others are left out.
  virtual QCoro::Task<Result<QList<MlmRewardEntity>>> getRewards(qint64 page, qint64 size) = 0;
  // The direct referrals the network carries, one page of them.
  virtual QCoro::Task<Result<QList<MlmReferralEntity>>> getReferrals(qint64 page, qint64 perPage) = 0;
  virtual QCoro::Task<Result<bool>> claimReward(QString rewardId) = 0;
  virtual QCoro::Task<Result<MlmDashboardEntity>> getDashboard(QString period) = 0;
  virtual QCoro::Task<Result<QList<MlmConditionEntity>>> getConditions() = 0;
};

}  // namespace qv::mlm
