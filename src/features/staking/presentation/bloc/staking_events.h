/*
 * Gives each staking state holder its own variant of events, so its handler receives only the
 * kinds it deals with.
 */
#pragma once
// Events of the staking state holders; all compare by value.

#include <QString>
#include <variant>

namespace qv::staking {

struct LoadStakingData {
  bool operator==(const LoadStakingData&) const = default;
};
using StakingEvent = std::variant<LoadStakingData>;

struct LoadStakingStats {
  bool operator==(const LoadStakingStats&) const = default;
};
using StatsEvent = std::variant<LoadStakingStats>;

struct LoadUserPositions {
  bool operator==(const LoadUserPositions&) const = default;
};
// The id goes to the withdraw use case as given; a success makes PositionBloc read the positions
// again.
struct WithdrawRequested {
  QString positionId;
  bool operator==(const WithdrawRequested&) const = default;
};
// Follows the same path as a withdrawal, with the claim use case in its place.
struct ClaimRewardsRequested {
  QString positionId;
  bool operator==(const ClaimRewardsRequested&) const = default;
};
using PositionEvent = std::variant<LoadUserPositions, WithdrawRequested, ClaimRewardsRequested>;

// Carries its pool because PoolAnalyticsBloc is not tied to one; each event starts a new call.
struct LoadPoolAnalytics {
  QString poolId;
  bool operator==(const LoadPoolAnalytics&) const = default;
};
using PoolAnalyticsEvent = std::variant<LoadPoolAnalytics>;

}  // namespace qv::staking
