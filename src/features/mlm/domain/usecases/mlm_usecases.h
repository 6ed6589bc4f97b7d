/*
 * Carries each affiliate request from a state holder to the repository: call() hands the fields of
 * its params to one repository method and returns that method's task as it is. Nothing is checked,
 * cached or retried here, so a Result reaches the caller unchanged, success or failure. The use
 * cases share a base that holds the repository and keep no other state, so their calls need no
 * particular order.
 */
#pragma once
// The affiliate add-on's use cases over MlmRepository.

#include <memory>

#include "core/usecases/usecase.h"
#include "features/mlm/domain/repositories/mlm_repository.h"

namespace qv::mlm {

struct GetMlmRewardsParams {
  qint64 page = 1;
  qint64 size = 10;
  bool operator==(const GetMlmRewardsParams&) const = default;
};

struct GetMlmReferralsParams {
  qint64 page = 1;
  qint64 perPage = 10;
  bool operator==(const GetMlmReferralsParams&) const = default;
};

struct GetMlmDashboardParams {
  // MlmDashboardBloc takes its starting period from this default, so a change here also changes
  // what the dashboard asks for first.
  QString period = QStringLiteral("30d");
  bool operator==(const GetMlmDashboardParams&) const = default;
};

struct ClaimMlmRewardParams {
  QString rewardId;
  bool operator==(const ClaimMlmRewardParams&) const = default;
};

// Gives the use cases their constructor and their repository in one place. It is inherited
// privately, so callers see only the UseCase side. The pointer is not checked and call() goes
// straight through it, so it must not be null.
class MlmUseCaseBase {
 public:
  explicit MlmUseCaseBase(std::shared_ptr<MlmRepository> repository) : repository_(std::move(repository)) {}

 protected:
  std::shared_ptr<MlmRepository> repository_;
};

class GetMlmNetworkUseCase : public UseCase<MlmNetworkEntity, NoParams>, MlmUseCaseBase {
 public:
  using MlmUseCaseBase::MlmUseCaseBase;
  QCoro::Task<Result<MlmNetworkEntity>> call(NoParams) override { return repository_->getNetwork(); }
};

class GetMlmRewardsUseCase : public UseCase<QList<MlmRewardEntity>, GetMlmRewardsParams>, MlmUseCaseBase {
 public:
  using MlmUseCaseBase::MlmUseCaseBase;
  QCoro::Task<Result<QList<MlmRewardEntity>>> call(GetMlmRewardsParams params) override {
    return repository_->getRewards(params.page, params.size);
  }
};

// The direct referrals the network record carries, a page at a time.
class GetMlmReferralsUseCase : public UseCase<QList<MlmReferralEntity>, GetMlmReferralsParams>, MlmUseCaseBase {
 public:
  using MlmUseCaseBase::MlmUseCaseBase;
  QCoro::Task<Result<QList<MlmReferralEntity>>> call(GetMlmReferralsParams params) override {
    return repository_->getReferrals(params.page, params.perPage);
  }
};

// Claims one reward; true once the backend accepted the claim.
class ClaimMlmRewardUseCase : public UseCase<bool, ClaimMlmRewardParams>, MlmUseCaseBase {
 public:
  using MlmUseCaseBase::MlmUseCaseBase;
  QCoro::Task<Result<bool>> call(ClaimMlmRewardParams params) override {
    // The id moves into a by-value parameter, so the repository's task need not refer back to
    // params, which ends with this call.
    return repository_->claimReward(std::move(params.rewardId));
  }
};

// No backend call gives the dashboard: answers the not-available failure.
class GetMlmDashboardUseCase : public UseCase<MlmDashboardEntity, GetMlmDashboardParams>, MlmUseCaseBase {
 public:
  using MlmUseCaseBase::MlmUseCaseBase;
  QCoro::Task<Result<MlmDashboardEntity>> call(GetMlmDashboardParams params) override {
    return repository_->getDashboard(std::move(params.period));
  }
};

// No backend call lists the conditions: answers the not-available failure.
class GetMlmConditionsUseCase : public UseCase<QList<MlmConditionEntity>, NoParams>, MlmUseCaseBase {
 public:
  using MlmUseCaseBase::MlmUseCaseBase;
  QCoro::Task<Result<QList<MlmConditionEntity>>> call(NoParams) override { return repository_->getConditions(); }
};

}  // namespace qv::mlm
