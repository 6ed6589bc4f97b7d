#pragma once
// The staking add-on's domain records and operation parameters; plain values with
// value equality.

#include <QDateTime>
#include <QString>
#include <optional>

#include "core/json/json_reader.h"

namespace qv::staking {

struct StakingStatsEntity {
  double totalStaked = 0;
  qint64 activeUsers = 0;
  double avgApr = 0;  // average annual percentage rate
  double totalRewards = 0;
  bool operator==(const StakingStatsEntity&) const = default;
};

// One of the user's positions, the wire record's values one to one.
struct StakingPositionEntity {
  QString id;
  QString poolId;
  QString status;  // as sent
  QDateTime createdAt;
  std::optional<QDateTime> endDate;
  double amount = 0;
  double totalEarnings = 0;
  double unclaimedEarnings = 0;
  std::optional<qint64> timeRemaining;
  bool operator==(const StakingPositionEntity&) const = default;
};

// A staking pool. No backend call lists pools yet, so nothing fills one.
struct StakingPoolEntity {
  QString id;
  QString name;
  QString token;
  double apr = 0;
  bool operator==(const StakingPoolEntity&) const = default;
};

// One pool's analytics. No backend call gives them yet.
struct PoolAnalyticsEntity {
  QString poolId;
  double totalStaked = 0;
  qint64 stakers = 0;
  double apr = 0;
  bool operator==(const PoolAnalyticsEntity&) const = default;
};

// What the backend answered to a stake, withdraw or claim, kept as sent (an object).
struct StakingActionAnswer {
  Json body;
  bool operator==(const StakingActionAnswer&) const = default;
};

struct GetUserPositionsParams {
  std::optional<QString> poolId;
  std::optional<QString> status;
  bool operator==(const GetUserPositionsParams&) const = default;
};

struct GetStakingPoolsParams {
  std::optional<QString> status;
  bool operator==(const GetStakingPoolsParams&) const = default;
};

struct GetPoolAnalyticsParams {
  QString poolId;
  bool operator==(const GetPoolAnalyticsParams&) const = default;
};

struct StakeParams {
  QString poolId;
  double amount = 0;
  bool operator==(const StakeParams&) const = default;
};

struct WithdrawParams {
  QString positionId;
  bool operator==(const WithdrawParams&) const = default;
};

struct ClaimRewardsParams {
  QString positionId;
  bool operator==(const ClaimRewardsParams&) const = default;
};

}  // namespace qv::staking
