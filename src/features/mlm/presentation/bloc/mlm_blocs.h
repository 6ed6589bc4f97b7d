#pragma once
// The affiliate pages' holders: the network tree, the paged rewards, the direct
// referrals and the dashboard. None guards against overlapping loads: the last
// state emitted is the one shown.

#include <memory>

#include "core/state/state_holder.h"
#include "core/time/clock.h"
#include "features/mlm/domain/usecases/mlm_usecases.h"
#include "features/mlm/presentation/bloc/mlm_state.h"

namespace qv::mlm {

// Loads the network; a refresh keeps the tree on show and in a failure after it.
class MlmNetworkBloc : public Bloc<MlmNetworkEvent, MlmNetworkState> {
  Q_OBJECT
 public:
  explicit MlmNetworkBloc(std::shared_ptr<GetMlmNetworkUseCase> getNetwork);

 protected:
  QCoro::Task<void> handle(MlmNetworkEvent event) override;

 private:
  QCoro::Task<void> fetch();

  std::shared_ptr<GetMlmNetworkUseCase> getNetwork_;
};

// Ten rewards a page. A refresh keeps the shown rewards while it runs and in a
// failure after it; load-more appends the next page until a short page ends the
// list; a sort orders the shown rewards; a claim refreshes the list after it.
class MlmRewardsBloc : public Bloc<MlmRewardsEvent, MlmRewardsState> {
  Q_OBJECT
 public:
  static constexpr qint64 kPageSize = 10;

  MlmRewardsBloc(std::shared_ptr<GetMlmRewardsUseCase> getRewards, std::shared_ptr<ClaimMlmRewardUseCase> claim,
                 const Clock& clock = Clock::system());

 protected:
  QCoro::Task<void> handle(MlmRewardsEvent event) override;

 private:
  QCoro::Task<void> refresh();
  QCoro::Task<void> loadMore();
  QCoro::Task<void> claim(QString rewardId);
  void sort(MlmRewardsSort order);
  void showDetail(const QString& rewardId);

  std::shared_ptr<GetMlmRewardsUseCase> getRewards_;
  std::shared_ptr<ClaimMlmRewardUseCase> claim_;
  const Clock& clock_;
};

// Orders rewards for MlmRewardsSortChanged; equal keys keep their order.
QList<MlmRewardEntity> sortedMlmRewards(QList<MlmRewardEntity> rewards, MlmRewardsSort order);

// The direct referrals, ten a page, with detail and a summary picked from the loaded list.
class MlmReferralsBloc : public Bloc<MlmReferralsEvent, MlmReferralsState> {
  Q_OBJECT
 public:
  static constexpr qint64 kPageSize = 10;

  explicit MlmReferralsBloc(std::shared_ptr<GetMlmReferralsUseCase> getReferrals);

 protected:
  QCoro::Task<void> handle(MlmReferralsEvent event) override;

 private:
  QCoro::Task<void> load(QString message);
  QCoro::Task<void> loadMore();

  std::shared_ptr<GetMlmReferralsUseCase> getReferrals_;
};

// The affiliate dashboard for a period; no backend call gives it yet, so every
// load ends in MlmDashboardError with the not-available failure.
class MlmDashboardBloc : public Bloc<MlmDashboardEvent, MlmDashboardState> {
  Q_OBJECT
 public:
  explicit MlmDashboardBloc(std::shared_ptr<GetMlmDashboardUseCase> getDashboard);

 protected:
  QCoro::Task<void> handle(MlmDashboardEvent event) override;

 private:
  QCoro::Task<void> load();

  std::shared_ptr<GetMlmDashboardUseCase> getDashboard_;
  QString period_ = GetMlmDashboardParams().period;
};

}  // namespace qv::mlm
