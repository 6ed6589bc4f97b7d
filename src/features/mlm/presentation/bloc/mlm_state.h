/*
 * Defines what the affiliate pages can ask for and what they can be shown, as one event variant
 * and one state variant for each holder. A page sends an event, the holder in mlm_blocs.cpp tests
 * which alternative it holds, and it answers with states that carry all the page needs to draw.
 * The loaded states also hold the paging position and the chosen options, which the holder reads
 * back on the next event. Members set by designated initializers must keep their declared order,
 * or those initializers stop compiling.
 */
#pragma once
// Events and states of the affiliate pages' holders; all compare by value.

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>
#include <variant>

#include "core/errors/failures.h"
#include "features/mlm/domain/entities/mlm_entities.h"

namespace qv::mlm {

// --- network ---
struct MlmNetworkLoadRequested {
  bool operator==(const MlmNetworkLoadRequested&) const = default;
};
// Keeps a loaded tree on show during the fetch; without one it acts like a first load.
struct MlmNetworkRefreshRequested {
  bool operator==(const MlmNetworkRefreshRequested&) const = default;
};
// Fetches again from any state, behind plain loading.
struct MlmNetworkRetryRequested {
  bool operator==(const MlmNetworkRetryRequested&) const = default;
};
using MlmNetworkEvent = std::variant<MlmNetworkLoadRequested, MlmNetworkRefreshRequested, MlmNetworkRetryRequested>;

struct MlmNetworkInitial {
  bool operator==(const MlmNetworkInitial&) const = default;
};
struct MlmNetworkLoading {
  bool operator==(const MlmNetworkLoading&) const = default;
};
struct MlmNetworkLoaded {
  MlmNetworkEntity network;
  bool operator==(const MlmNetworkLoaded&) const = default;
};
// Emitted only when a loaded network was there to keep. The holder also checks for this state
// after the fetch to decide whether an error can carry the tree.
struct MlmNetworkRefreshing {
  MlmNetworkEntity network;  // still shown while the refresh runs
  bool operator==(const MlmNetworkRefreshing&) const = default;
};
struct MlmNetworkError {
  // Only a starting value: the holder fills it from the failed result.
  Failure failure = UnknownFailure(QString());
  std::optional<MlmNetworkEntity> network;  // shown before a failed refresh
  bool operator==(const MlmNetworkError&) const = default;
};
using MlmNetworkState =
    std::variant<MlmNetworkInitial, MlmNetworkLoading, MlmNetworkLoaded, MlmNetworkRefreshing, MlmNetworkError>;

// --- rewards ---
enum class MlmRewardsSort { newest, oldest, highestAmount, lowestAmount };

struct MlmRewardsLoadRequested {
  bool operator==(const MlmRewardsLoadRequested&) const = default;
};
struct MlmRewardsRefreshRequested {
  bool operator==(const MlmRewardsRefreshRequested&) const = default;
};
// Ignored unless rewards are loaded and hasReachedEnd is false.
struct MlmRewardsLoadMoreRequested {
  bool operator==(const MlmRewardsLoadMoreRequested&) const = default;
};
// Ignored unless rewards are loaded. Success leads to a fresh fetch of page 1, so the list shows
// what the backend now holds.
struct MlmRewardClaimRequested {
  QString rewardId;
  bool operator==(const MlmRewardClaimRequested&) const = default;
};
// Answered from the loaded list; an id outside it changes nothing.
struct MlmRewardDetailRequested {
  QString rewardId;
  bool operator==(const MlmRewardDetailRequested&) const = default;
};
// Orders the rewards already loaded, and the choice is applied again as further pages arrive.
struct MlmRewardsSortChanged {
  MlmRewardsSort sort = MlmRewardsSort::newest;
  bool operator==(const MlmRewardsSortChanged&) const = default;
};
struct MlmRewardsRetryRequested {
  bool operator==(const MlmRewardsRetryRequested&) const = default;
};
using MlmRewardsEvent =
    std::variant<MlmRewardsLoadRequested, MlmRewardsRefreshRequested, MlmRewardsLoadMoreRequested,
                 MlmRewardClaimRequested, MlmRewardDetailRequested, MlmRewardsSortChanged, MlmRewardsRetryRequested>;

struct MlmRewardsInitial {
  bool operator==(const MlmRewardsInitial&) const = default;
};
// Carries no rewards, so the list is gone from the state while this one is current. A sort passes
// through it as well as a fetch.
struct MlmRewardsLoading {
  QString message;
  qint64 page = 1;
  bool operator==(const MlmRewardsLoading&) const = default;
};
struct MlmRewardsRefreshing {
  QList<MlmRewardEntity> rewards;
  bool operator==(const MlmRewardsRefreshing&) const = default;
};
struct MlmRewardsLoadingMore {
  QList<MlmRewardEntity> rewards;
  // The last page already loaded, not the one being fetched: while page 3 is on its way this is 2.
  qint64 page = 1;
  bool operator==(const MlmRewardsLoadingMore&) const = default;
};
struct MlmRewardsLoaded {
  QList<MlmRewardEntity> rewards;
  // Load-more asks for this page plus one, so it must move only when that page has been added to
  // rewards.
  qint64 currentPage = 1;
  // Set when the last fetched page held fewer than kPageSize rewards; it stops further load-more
  // requests.
  bool hasReachedEnd = false;
  std::optional<MlmRewardsSort> sort;             // the order chosen, if any
  std::optional<MlmRewardStatus> statusFilter;    // none set yet
  std::optional<MlmRewardEntity> selectedReward;  // the reward whose detail is open
  // The time of the last successful page fetch; a sort or an opened detail leaves it alone. It
  // takes part in the comparison, so two fetches of the same rewards at different times are not
  // equal.
  QDateTime loadedAt;
  bool operator==(const MlmRewardsLoaded&) const = default;
};
struct MlmRewardsError {
  Failure failure = UnknownFailure(QString());
  std::optional<QList<MlmRewardEntity>> rewards;  // shown before the failure
  // 1 after a failed refresh; after a failed load-more or claim, the last page that had loaded.
  qint64 page = 1;
  bool isClaimError = false;        // false for every failure but a claim's
  std::optional<QString> rewardId;  // the reward whose claim failed
  bool operator==(const MlmRewardsError&) const = default;
};
using MlmRewardsState = std::variant<MlmRewardsInitial, MlmRewardsLoading, MlmRewardsRefreshing, MlmRewardsLoadingMore,
                                     MlmRewardsLoaded, MlmRewardsError>;

// --- referrals ---
struct MlmReferralsLoadRequested {
  bool operator==(const MlmReferralsLoadRequested&) const = default;
};
struct MlmReferralsRefreshRequested {
  bool operator==(const MlmReferralsRefreshRequested&) const = default;
};
struct MlmReferralsLoadMoreRequested {
  bool operator==(const MlmReferralsLoadMoreRequested&) const = default;
};
struct MlmReferralDetailRequested {
  QString referralId;
  bool operator==(const MlmReferralDetailRequested&) const = default;
};
// Summarises only the pages loaded so far, not the whole network.
struct MlmReferralAnalysisRequested {
  bool operator==(const MlmReferralAnalysisRequested&) const = default;
};
struct MlmReferralsRetryRequested {
  bool operator==(const MlmReferralsRetryRequested&) const = default;
};
using MlmReferralsEvent =
    std::variant<MlmReferralsLoadRequested, MlmReferralsRefreshRequested, MlmReferralsLoadMoreRequested,
                 MlmReferralDetailRequested, MlmReferralAnalysisRequested, MlmReferralsRetryRequested>;

// Sums over the loaded referrals.
struct MlmReferralAnalysis {
  qint64 referralCount = 0;
  qint64 activeCount = 0;  // status "active", any case
  // Added up in floating point, so a total may carry a small rounding error.
  double totalEarnings = 0;
  qint64 totalTeamSize = 0;
  bool operator==(const MlmReferralAnalysis&) const = default;
};

struct MlmReferralsInitial {
  bool operator==(const MlmReferralsInitial&) const = default;
};
struct MlmReferralsLoading {
  QString message;
  qint64 page = 1;
  bool operator==(const MlmReferralsLoading&) const = default;
};
// Also the state during a reload or a load-more, since neither replaces a loaded list with a
// waiting state.
struct MlmReferralsLoaded {
  QList<MlmReferralEntity> referrals;
  bool hasReachedEnd = false;
  qint64 currentPage = 1;
  // A copy of the referral, not a position in the list, so it stays valid when pages are appended.
  std::optional<MlmReferralEntity> selectedReferral;
  // Empty until an analysis is asked for; a reload of the first page clears it.
  std::optional<MlmReferralAnalysis> analysis;
  bool operator==(const MlmReferralsLoaded&) const = default;
};
struct MlmReferralsError {
  Failure failure = UnknownFailure(QString());
  std::optional<QList<MlmReferralEntity>> referrals;  // shown before the failure
  bool operator==(const MlmReferralsError&) const = default;
};
using MlmReferralsState = std::variant<MlmReferralsInitial, MlmReferralsLoading, MlmReferralsLoaded, MlmReferralsError>;

// --- dashboard ---
struct MlmDashboardLoadRequested {
  bool operator==(const MlmDashboardLoadRequested&) const = default;
};
struct MlmDashboardRefreshRequested {
  bool operator==(const MlmDashboardRefreshRequested&) const = default;
};
// The text is passed on as it is, with no check against known periods.
struct MlmDashboardPeriodChanged {
  QString period;
  bool operator==(const MlmDashboardPeriodChanged&) const = default;
};
struct MlmDashboardRetryRequested {
  bool operator==(const MlmDashboardRetryRequested&) const = default;
};
using MlmDashboardEvent = std::variant<MlmDashboardLoadRequested, MlmDashboardRefreshRequested,
                                       MlmDashboardPeriodChanged, MlmDashboardRetryRequested>;

struct MlmDashboardInitial {
  bool operator==(const MlmDashboardInitial&) const = default;
};
struct MlmDashboardLoading {
  bool operator==(const MlmDashboardLoading&) const = default;
};
struct MlmDashboardLoaded {
  MlmDashboardEntity dashboard;
  // The period this dashboard was requested for, which may differ from one chosen since.
  QString period;
  bool operator==(const MlmDashboardLoaded&) const = default;
};
// Carries no earlier dashboard: the loading state has already replaced it.
struct MlmDashboardError {
  Failure failure = UnknownFailure(QString());
  bool operator==(const MlmDashboardError&) const = default;
};
using MlmDashboardState = std::variant<MlmDashboardInitial, MlmDashboardLoading, MlmDashboardLoaded, MlmDashboardError>;

}  // namespace qv::mlm
