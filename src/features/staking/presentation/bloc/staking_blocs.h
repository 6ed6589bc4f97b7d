#pragma once
// The staking state holders. StakingBloc, StatsBloc and PositionBloc are built at
// start-up and live for the whole run; their loads are guarded (GuardedLoadBloc).
// PoolAnalyticsBloc is built for whoever asks.

#include <memory>

#include "features/staking/domain/usecases/staking_usecases.h"
#include "features/staking/presentation/bloc/guarded_load_bloc.h"
#include "features/staking/presentation/bloc/staking_events.h"
#include "features/staking/presentation/bloc/staking_states.h"

namespace qv::staking {

// The staking overview. No backend call lists pools yet, so a load ends in
// StakingError with the not-available text.
class StakingBloc : public GuardedLoadBloc<StakingEvent, StakingState, StakingInitial, StakingLoading, StakingLoaded> {
 public:
  explicit StakingBloc(std::shared_ptr<GetStakingPoolsUseCase> getPools, Clock& clock = Clock::system());

 protected:
  QCoro::Task<void> handle(StakingEvent event) override;

 private:
  std::shared_ptr<GetStakingPoolsUseCase> getPools_;
};

// The platform's staking statistics.
class StatsBloc : public GuardedLoadBloc<StatsEvent, StatsState, StatsInitial, StatsLoading, StatsLoaded> {
 public:
  explicit StatsBloc(std::shared_ptr<GetStakingStatsUseCase> getStats, Clock& clock = Clock::system());

 protected:
  QCoro::Task<void> handle(StatsEvent event) override;

 private:
  std::shared_ptr<GetStakingStatsUseCase> getStats_;
};

// The user's positions. Withdraw and claim are not guarded: each shows
// PositionLoading, calls its use case and, when it succeeds, fetches the
// positions again (ending in PositionLoaded or PositionError); a failed action
// ends in PositionError with its message.
class PositionBloc
    : public GuardedLoadBloc<PositionEvent, PositionState, PositionInitial, PositionLoading, PositionLoaded> {
 public:
  PositionBloc(std::shared_ptr<GetUserPositionsUseCase> getPositions, std::shared_ptr<WithdrawUseCase> withdraw,
               std::shared_ptr<ClaimRewardsUseCase> claimRewards, Clock& clock = Clock::system());

 protected:
  QCoro::Task<void> handle(PositionEvent event) override;

 private:
  QCoro::Task<PositionState> fetchPositions();
  QCoro::Task<void> runAction(QCoro::Task<Result<StakingActionAnswer>> action);

  std::shared_ptr<GetUserPositionsUseCase> getPositions_;
  std::shared_ptr<WithdrawUseCase> withdraw_;
  std::shared_ptr<ClaimRewardsUseCase> claimRewards_;
};

// One pool's analytics. No backend call gives them yet, so a load ends in
// PoolAnalyticsError with the not-available text.
class PoolAnalyticsBloc : public Bloc<PoolAnalyticsEvent, PoolAnalyticsState> {
 public:
  explicit PoolAnalyticsBloc(std::shared_ptr<GetPoolAnalyticsUseCase> getAnalytics);

 protected:
  QCoro::Task<void> handle(PoolAnalyticsEvent event) override;

 private:
  std::shared_ptr<GetPoolAnalyticsUseCase> getAnalytics_;
};

}  // namespace qv::staking
