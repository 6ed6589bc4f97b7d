/*
 * Gives each staking state holder a closed set of states: initial, loading, loaded or error. Data
 * and message live inside their own alternative, so a holder never shows a list and an error
 * together. The initial state comes first in each variant, which makes it the default-constructed
 * value.
 */
#pragma once
// States of the staking state holders; all compare by value.

#include <QList>
#include <QString>
#include <variant>

#include "features/staking/domain/entities/staking_entities.h"

namespace qv::staking {

struct StakingInitial {
  bool operator==(const StakingInitial&) const = default;
};
struct StakingLoading {
  bool operator==(const StakingLoading&) const = default;
};
// The staking overview: its pools.
struct StakingLoaded {
  // An empty list still counts as loaded, so the guard stops later loads all the same.
  QList<StakingPoolEntity> pools;
  bool operator==(const StakingLoaded&) const = default;
};
// Does not block another load, unlike StakingLoaded.
struct StakingError {
  QString message;
  bool operator==(const StakingError&) const = default;
};
using StakingState = std::variant<StakingInitial, StakingLoading, StakingLoaded, StakingError>;

struct StatsInitial {
  bool operator==(const StatsInitial&) const = default;
};
struct StatsLoading {
  bool operator==(const StatsLoading&) const = default;
};
// While this is shown, the statistics are not fetched again; only a reset opens the way.
struct StatsLoaded {
  StakingStatsEntity stats;
  bool operator==(const StatsLoaded&) const = default;
};
struct StatsError {
  QString message;
  bool operator==(const StatsError&) const = default;
};
using StatsState = std::variant<StatsInitial, StatsLoading, StatsLoaded, StatsError>;

struct PositionInitial {
  bool operator==(const PositionInitial&) const = default;
};
// Shown by withdraw and claim as well as by a load.
struct PositionLoading {
  bool operator==(const PositionLoading&) const = default;
};
struct PositionLoaded {
  QList<StakingPositionEntity> positions;
  bool operator==(const PositionLoaded&) const = default;
};
// The message comes from a failed fetch or from a failed withdraw or claim; the list shown before
// is not kept with it.
struct PositionError {
  QString message;
  bool operator==(const PositionError&) const = default;
};
using PositionState = std::variant<PositionInitial, PositionLoading, PositionLoaded, PositionError>;

struct PoolAnalyticsInitial {
  bool operator==(const PoolAnalyticsInitial&) const = default;
};
struct PoolAnalyticsLoading {
  bool operator==(const PoolAnalyticsLoading&) const = default;
};
// No guard looks at this state: the next load event replaces it with PoolAnalyticsLoading.
struct PoolAnalyticsLoaded {
  PoolAnalyticsEntity analytics;
  bool operator==(const PoolAnalyticsLoaded&) const = default;
};
struct PoolAnalyticsError {
  QString message;
  bool operator==(const PoolAnalyticsError&) const = default;
};
using PoolAnalyticsState =
    std::variant<PoolAnalyticsInitial, PoolAnalyticsLoading, PoolAnalyticsLoaded, PoolAnalyticsError>;

}  // namespace qv::staking
