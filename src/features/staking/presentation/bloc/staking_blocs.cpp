/*
 * Turns staking events into use case calls and shows each outcome as a state. The loads of pools,
 * statistics and positions hand a fetch to guardedLoad, which decides whether it runs and whether
 * its result may still be shown. Withdraw and claim go through runAction instead, which rereads
 * the positions after a success. A failed Result becomes an error state carrying its message, so
 * it does not leave a handler as an exception.
 */
#include "features/staking/presentation/bloc/staking_blocs.h"

namespace qv::staking {

// The holders live until their handlers finish (destroyWhenIdle), so members are
// safe to read after a wait.

StakingBloc::StakingBloc(std::shared_ptr<GetStakingPoolsUseCase> getPools, Clock& clock)
    : GuardedLoadBloc(clock), getPools_(std::move(getPools)) {}

// The use case is called inside the fetch, so a load stopped by a guard never reaches it.
QCoro::Task<void> StakingBloc::handle(StakingEvent) {
  std::function<QCoro::Task<StakingState>()> fetch = [this]() -> QCoro::Task<StakingState> {
    const GetStakingPoolsParams params;
    auto task = getPools_->call(params);
    const Result<QList<StakingPoolEntity>> pools = co_await std::move(task);
    // An error state does not count as loaded, so a later event may try again once the window has
    // passed. After a load that started at 1000 ms and failed, an event at 1400 ms is dropped (400
    // < 500) and one at 1500 ms goes ahead.
    if (!pools) co_return StakingError{pools.error().message()};
    co_return StakingLoaded{*pools};
  };
  auto load = guardedLoad(std::move(fetch));
  co_await std::move(load);
}

StatsBloc::StatsBloc(std::shared_ptr<GetStakingStatsUseCase> getStats, Clock& clock)
    : GuardedLoadBloc(clock), getStats_(std::move(getStats)) {}

QCoro::Task<void> StatsBloc::handle(StatsEvent) {
  std::function<QCoro::Task<StatsState>()> fetch = [this]() -> QCoro::Task<StatsState> {
    auto task = getStats_->call(NoParams{});
    const Result<StakingStatsEntity> stats = co_await std::move(task);
    if (!stats) co_return StatsError{stats.error().message()};
    // From here on further load events change nothing until resetLoads puts the holder back to its
    // initial state.
    co_return StatsLoaded{*stats};
  };
  auto load = guardedLoad(std::move(fetch));
  co_await std::move(load);
}

PositionBloc::PositionBloc(std::shared_ptr<GetUserPositionsUseCase> getPositions,
                           std::shared_ptr<WithdrawUseCase> withdraw, std::shared_ptr<ClaimRewardsUseCase> claimRewards,
                           Clock& clock)
    : GuardedLoadBloc(clock),
      getPositions_(std::move(getPositions)),
      withdraw_(std::move(withdraw)),
      claimRewards_(std::move(claimRewards)) {}

// Shared by the guarded load and runAction. It only returns the next state: the caller checks the
// generation and emits, so a result fetched for a previous user is not shown.
QCoro::Task<PositionState> PositionBloc::fetchPositions() {
  const GetUserPositionsParams unfiltered;  // neither a pool nor a status
  auto task = getPositions_->call(unfiltered);
  const Result<QList<StakingPositionEntity>> positions = co_await std::move(task);
  if (!positions) co_return PositionError{positions.error().message()};
  co_return PositionLoaded{*positions};
}

QCoro::Task<void> PositionBloc::handle(PositionEvent event) {
  if (std::holds_alternative<LoadUserPositions>(event)) {
    std::function<QCoro::Task<PositionState>()> fetch = [this] { return fetchPositions(); };
    auto load = guardedLoad(std::move(fetch));
    co_await std::move(load);
  } else if (const auto* withdraw = std::get_if<WithdrawRequested>(&event)) {
    // Shown before the call, so the old list is gone while the action runs.
    emitState(PositionLoading{});
    const WithdrawParams params{withdraw->positionId};
    // The pointer from get_if stays valid across the wait because the event is a by-value
    // parameter, kept in the coroutine's frame.
    auto action = runAction(withdraw_->call(params));
    co_await std::move(action);
  } else if (const auto* claim = std::get_if<ClaimRewardsRequested>(&event)) {
    emitState(PositionLoading{});
    const ClaimRewardsParams params{claim->positionId};
    auto action = runAction(claimRewards_->call(params));
    co_await std::move(action);
  }
}

QCoro::Task<void> PositionBloc::runAction(QCoro::Task<Result<StakingActionAnswer>> action) {
  // Taken before the first wait, so a reset during the action or during the fetch after it is
  // noticed.
  const quint64 generation = this->generation();
  const Result<StakingActionAnswer> answer = co_await std::move(action);
  if (!isCurrent(generation)) co_return;  // signed out meanwhile
  if (!answer) {
    emitState(PositionError{answer.error().message()});
    co_return;
  }
  // Calls the fetch directly: guardedLoad could drop it, for example within 500 ms of the last
  // load, and the holder would stay in PositionLoading.
  auto fetch = fetchPositions();
  PositionState next = co_await std::move(fetch);
  // Checked a second time because a reset may also come during this fetch.
  if (isCurrent(generation)) emitState(std::move(next));
}

PoolAnalyticsBloc::PoolAnalyticsBloc(std::shared_ptr<GetPoolAnalyticsUseCase> getAnalytics)
    : Bloc(PoolAnalyticsInitial{}), getAnalytics_(std::move(getAnalytics)) {}

QCoro::Task<void> PoolAnalyticsBloc::handle(PoolAnalyticsEvent event) {
  // The variant has a single alternative, so this get cannot pick the wrong one.
  const auto& load = std::get<LoadPoolAnalytics>(event);
  emitState(PoolAnalyticsLoading{});
  const GetPoolAnalyticsParams params{load.poolId};
  auto task = getAnalytics_->call(params);
  const Result<PoolAnalyticsEntity> analytics = co_await std::move(task);
  if (!analytics) {
    emitState(PoolAnalyticsError{analytics.error().message()});
    co_return;
  }
  emitState(PoolAnalyticsLoaded{*analytics});
}

}  // namespace qv::staking
