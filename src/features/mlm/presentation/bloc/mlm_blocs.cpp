/*
 * Turns page events into states: handle() picks a step by the event's type, and the step awaits a
 * use case where it needs data and emits the outcome. The current state is also the holders'
 * memory: the lists, page numbers and sort order are read from it, not from separate fields.
 * Load-more, sort, claim, detail and analysis therefore do nothing unless a loaded state is
 * current. A step that needs those values after an emit or a wait copies them first, because the
 * state may have been replaced by then.
 */
#include "features/mlm/presentation/bloc/mlm_blocs.h"

#include <algorithm>

namespace qv::mlm {

// The holders live until their handlers finish (destroyWhenIdle), so members are
// safe to read after a wait.

MlmNetworkBloc::MlmNetworkBloc(std::shared_ptr<GetMlmNetworkUseCase> getNetwork)
    : Bloc(MlmNetworkInitial{}), getNetwork_(std::move(getNetwork)) {}

QCoro::Task<void> MlmNetworkBloc::handle(MlmNetworkEvent event) {
  if (std::holds_alternative<MlmNetworkLoadRequested>(event)) {
    // Already shown: a refresh reloads it.
    if (std::holds_alternative<MlmNetworkLoaded>(state())) co_return;
    emitState(MlmNetworkLoading{});
  } else if (std::holds_alternative<MlmNetworkRefreshRequested>(event)) {
    // The network is copied into the new state before emitState replaces the one that loaded
    // points into.
    if (const auto* loaded = std::get_if<MlmNetworkLoaded>(&state()))
      emitState(MlmNetworkRefreshing{loaded->network});
    else
      emitState(MlmNetworkLoading{});
  } else {
    // Only a retry gets here. It shows plain loading, so a tree carried by the error state is
    // dropped.
    emitState(MlmNetworkLoading{});
  }
  co_await fetch();
}

// Reads the state again after the wait to choose the error's content. Loaded, then a refresh, then
// a failure gives an error that still carries the tree; a failed first load gives one without it.
QCoro::Task<void> MlmNetworkBloc::fetch() {
  auto task = getNetwork_->call(NoParams{});
  const Result<MlmNetworkEntity> network = co_await std::move(task);
  if (network) {
    emitState(MlmNetworkLoaded{*network});
  } else if (const auto* refreshing = std::get_if<MlmNetworkRefreshing>(&state())) {
    emitState(MlmNetworkError{network.error(), refreshing->network});
  } else {
    emitState(MlmNetworkError{network.error(), std::nullopt});
  }
}

// Works on its own copy of the list, so the caller's list keeps its order. With amounts A 5, B 9,
// C 5, highestAmount gives B, A, C: the equal A and C stay as they were.
QList<MlmRewardEntity> sortedMlmRewards(QList<MlmRewardEntity> rewards, MlmRewardsSort order) {
  const auto byDate = [](const MlmRewardEntity& a, const MlmRewardEntity& b) { return a.createdAt < b.createdAt; };
  const auto byAmount = [](const MlmRewardEntity& a, const MlmRewardEntity& b) {
    return json::numberLess(a.amount, b.amount);
  };
  switch (order) {
    case MlmRewardsSort::newest:
      // Descending order swaps the arguments instead of negating the result. A negated comparison
      // would be true for equal keys, which std::stable_sort does not allow.
      std::stable_sort(rewards.begin(), rewards.end(), [&](const auto& a, const auto& b) { return byDate(b, a); });
      break;
    case MlmRewardsSort::oldest:
      std::stable_sort(rewards.begin(), rewards.end(), byDate);
      break;
    case MlmRewardsSort::highestAmount:
      std::stable_sort(rewards.begin(), rewards.end(), [&](const auto& a, const auto& b) { return byAmount(b, a); });
      break;
    case MlmRewardsSort::lowestAmount:
      std::stable_sort(rewards.begin(), rewards.end(), byAmount);
      break;
  }
  return rewards;
}

// The clock is kept by reference, so one passed in must outlive this holder.
MlmRewardsBloc::MlmRewardsBloc(std::shared_ptr<GetMlmRewardsUseCase> getRewards,
                               std::shared_ptr<ClaimMlmRewardUseCase> claim, const Clock& clock)
    : Bloc(MlmRewardsInitial{}), getRewards_(std::move(getRewards)), claim_(std::move(claim)), clock_(clock) {}

QCoro::Task<void> MlmRewardsBloc::handle(MlmRewardsEvent event) {
  if (std::holds_alternative<MlmRewardsLoadMoreRequested>(event)) {
    co_await loadMore();
  } else if (const auto* claimEvent = std::get_if<MlmRewardClaimRequested>(&event)) {
    co_await claim(claimEvent->rewardId);
  } else if (const auto* detail = std::get_if<MlmRewardDetailRequested>(&event)) {
    showDetail(detail->rewardId);
  } else if (const auto* sortEvent = std::get_if<MlmRewardsSortChanged>(&event)) {
    sort(sortEvent->sort);
  } else {
    // Load, refresh and retry all fetch the first page again.
    co_await refresh();
  }
}

// Fetches page 1 and replaces the whole list. The rewards on show travel in the refreshing state,
// where the failure path picks them up again.
QCoro::Task<void> MlmRewardsBloc::refresh() {
  if (const auto* loaded = std::get_if<MlmRewardsLoaded>(&state()))
    emitState(MlmRewardsRefreshing{loaded->rewards});
  else
    emitState(MlmRewardsLoading{QStringLiteral("Refreshing rewards..."), 1});
  auto task = getRewards_->call(GetMlmRewardsParams{.page = 1, .size = kPageSize});
  const Result<QList<MlmRewardEntity>> rewards = co_await std::move(task);
  if (rewards) {
    // A page of fewer than kPageSize ends the list: 7 rewards end it, 10 leave load-more open. No
    // sort is set here, so later pages are appended in the order they arrive until a new sort is
    // chosen.
    emitState(MlmRewardsLoaded{
        .rewards = *rewards, .currentPage = 1, .hasReachedEnd = rewards->size() < kPageSize, .loadedAt = clock_.now()});
    co_return;
  }
  std::optional<QList<MlmRewardEntity>> shown;
  if (const auto* refreshing = std::get_if<MlmRewardsRefreshing>(&state())) shown = refreshing->rewards;
  emitState(MlmRewardsError{.failure = rewards.error(), .rewards = shown, .page = 1});
}

// Appends the next page to the list on show. With 20 rewards in all, page 2 is full and leaves the
// end open; page 3 comes back empty, adds nothing and sets hasReachedEnd.
QCoro::Task<void> MlmRewardsBloc::loadMore() {
  const auto* loaded = std::get_if<MlmRewardsLoaded>(&state());
  if (!loaded || loaded->hasReachedEnd) co_return;
  const MlmRewardsLoaded before = *loaded;
  // From here the state is no longer MlmRewardsLoaded, so a second load-more that arrives during
  // the wait returns at once.
  emitState(MlmRewardsLoadingMore{before.rewards, before.currentPage});
  const qint64 next = before.currentPage + 1;
  auto task = getRewards_->call(GetMlmRewardsParams{.page = next, .size = kPageSize});
  const Result<QList<MlmRewardEntity>> more = co_await std::move(task);
  if (!more) {
    // The page stays the last one that loaded, since the next was never added.
    emitState(MlmRewardsError{.failure = more.error(), .rewards = before.rewards, .page = before.currentPage});
    co_return;
  }
  // Starting from the copy keeps the sort and the open detail across the append.
  MlmRewardsLoaded after = before;
  after.rewards += *more;
  // The new page lands at the end, so the whole list is ordered again to fit the chosen sort.
  if (before.sort) after.rewards = sortedMlmRewards(after.rewards, *before.sort);
  after.currentPage = next;
  after.hasReachedEnd = more->size() < kPageSize;
  after.loadedAt = clock_.now();
  emitState(after);
}

// No waiting state is emitted: the list stays on show while the claim runs. A failure puts back
// the rewards as they were when the claim began and names the reward, so the page can tell it from
// a failed load.
QCoro::Task<void> MlmRewardsBloc::claim(QString rewardId) {
  const auto* loaded = std::get_if<MlmRewardsLoaded>(&state());
  if (!loaded) co_return;
  const MlmRewardsLoaded before = *loaded;
  auto task = claim_->call(ClaimMlmRewardParams{rewardId});
  const Result<bool> claimed = co_await std::move(task);
  if (!claimed) {
    emitState(MlmRewardsError{.failure = claimed.error(),
                              .rewards = before.rewards,
                              .page = before.currentPage,
                              .isClaimError = true,
                              .rewardId = rewardId});
    co_return;
  }
  co_await refresh();
}

void MlmRewardsBloc::sort(MlmRewardsSort order) {
  const auto* loaded = std::get_if<MlmRewardsLoaded>(&state());
  if (!loaded) return;
  // The sorted state is complete before the loading state goes out, because that emit replaces
  // what loaded points into. Nothing is fetched or awaited between the two emits.
  MlmRewardsLoaded sorted = *loaded;
  sorted.rewards = sortedMlmRewards(sorted.rewards, order);
  sorted.sort = order;
  emitState(MlmRewardsLoading{QStringLiteral("Applying sort..."), 1});
  emitState(sorted);
}

// Picks the first reward with this id from the loaded list, without a backend call. An id that is
// not in the list leaves the state as it is.
void MlmRewardsBloc::showDetail(const QString& rewardId) {
  const auto* loaded = std::get_if<MlmRewardsLoaded>(&state());
  if (!loaded) return;
  for (const MlmRewardEntity& reward : loaded->rewards) {
    if (reward.id != rewardId) continue;
    MlmRewardsLoaded withDetail = *loaded;
    withDetail.selectedReward = reward;
    emitState(withDetail);
    return;
  }
}

MlmReferralsBloc::MlmReferralsBloc(std::shared_ptr<GetMlmReferralsUseCase> getReferrals)
    : Bloc(MlmReferralsInitial{}), getReferrals_(std::move(getReferrals)) {}

QCoro::Task<void> MlmReferralsBloc::handle(MlmReferralsEvent event) {
  if (std::holds_alternative<MlmReferralsRefreshRequested>(event)) {
    co_await load(QStringLiteral("Refreshing referrals..."));
  } else if (std::holds_alternative<MlmReferralsLoadMoreRequested>(event)) {
    co_await loadMore();
  } else if (const auto* detail = std::get_if<MlmReferralDetailRequested>(&event)) {
    const auto* loaded = std::get_if<MlmReferralsLoaded>(&state());
    if (!loaded) co_return;
    for (const MlmReferralEntity& referral : loaded->referrals) {
      if (referral.id != detail->referralId) continue;
      MlmReferralsLoaded withDetail = *loaded;
      withDetail.selectedReferral = referral;
      emitState(withDetail);
      co_return;
    }
  } else if (std::holds_alternative<MlmReferralAnalysisRequested>(event)) {
    const auto* loaded = std::get_if<MlmReferralsLoaded>(&state());
    if (!loaded) co_return;
    // Built from the loaded pages only. Referrals of "Active" with earnings 5 and team 3, and
    // "paused" with 2.5 and 1, give count 2, active 1, earnings 7.5 and team size 4. An empty list
    // gives zeros.
    MlmReferralAnalysis analysis;
    for (const MlmReferralEntity& referral : loaded->referrals) {
      ++analysis.referralCount;
      if (referral.status.compare(QLatin1String("active"), Qt::CaseInsensitive) == 0) ++analysis.activeCount;
      analysis.totalEarnings += referral.earnings;
      analysis.totalTeamSize += referral.teamSize;
    }
    MlmReferralsLoaded withAnalysis = *loaded;
    withAnalysis.analysis = analysis;
    emitState(withAnalysis);
  } else {
    co_await load(QStringLiteral("Loading referrals..."));
  }
}

// There is no refreshing state for referrals: a loaded list stays the current state during the
// reload, and shown keeps a copy for the error. After an error the state is not loaded, so a retry
// shows the message and a second failure carries no list.
QCoro::Task<void> MlmReferralsBloc::load(QString message) {
  std::optional<QList<MlmReferralEntity>> shown;
  if (const auto* loaded = std::get_if<MlmReferralsLoaded>(&state()))
    shown = loaded->referrals;  // stays on show while it reloads
  else
    emitState(MlmReferralsLoading{message, 1});
  auto task = getReferrals_->call(GetMlmReferralsParams{.page = 1, .perPage = kPageSize});
  const Result<QList<MlmReferralEntity>> referrals = co_await std::move(task);
  if (referrals)
    emitState(MlmReferralsLoaded{.referrals = *referrals, .hasReachedEnd = referrals->size() < kPageSize});
  else
    emitState(MlmReferralsError{referrals.error(), shown});
}

QCoro::Task<void> MlmReferralsBloc::loadMore() {
  const auto* loaded = std::get_if<MlmReferralsLoaded>(&state());
  if (!loaded || loaded->hasReachedEnd) co_return;
  // The copy fixes the list and page this request builds on, whatever is emitted during the wait.
  // From page 1 with 10 referrals, a next page of 4 gives 14, currentPage 2 and the end reached.
  const MlmReferralsLoaded before = *loaded;
  const qint64 next = before.currentPage + 1;
  auto task = getReferrals_->call(GetMlmReferralsParams{.page = next, .perPage = kPageSize});
  const Result<QList<MlmReferralEntity>> more = co_await std::move(task);
  if (!more) {
    emitState(MlmReferralsError{more.error(), before.referrals});
    co_return;
  }
  MlmReferralsLoaded after = before;
  after.referrals += *more;
  after.currentPage = next;
  after.hasReachedEnd = more->size() < kPageSize;
  emitState(after);
}

MlmDashboardBloc::MlmDashboardBloc(std::shared_ptr<GetMlmDashboardUseCase> getDashboard)
    : Bloc(MlmDashboardInitial{}), getDashboard_(std::move(getDashboard)) {}

QCoro::Task<void> MlmDashboardBloc::handle(MlmDashboardEvent event) {
  // The period is stored before the load, so later refreshes and retries use it too, even if this
  // load fails.
  if (const auto* period = std::get_if<MlmDashboardPeriodChanged>(&event)) period_ = period->period;
  co_await load();
}

QCoro::Task<void> MlmDashboardBloc::load() {
  emitState(MlmDashboardLoading{});
  // A local copy, so the loaded state names the period that was asked for even if period_ changes
  // during the wait.
  const QString period = period_;
  auto task = getDashboard_->call(GetMlmDashboardParams{period});
  const Result<MlmDashboardEntity> dashboard = co_await std::move(task);
  if (dashboard)
    emitState(MlmDashboardLoaded{*dashboard, period});
  else
    emitState(MlmDashboardError{dashboard.error()});
}

}  // namespace qv::mlm
