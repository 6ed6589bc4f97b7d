#pragma once
// The staking wire records, read strictly: a required key that is missing or of
// the wrong JSON kind, an optional key of the wrong kind, or a date that is not
// ISO 8601 throws json::TypeError and fails the whole record.

#include "core/json/json_reader.h"
#include "features/staking/domain/entities/staking_entities.h"

namespace qv::staking {

// The platform's staking statistics; the keys are the field names. "activeUsers"
// may come as a real and is cut toward zero.
struct StakingStatsModel : StakingStatsEntity {
  static StakingStatsModel fromJson(const Json& json);
  // The four keys in field order.
  Json toJson() const;
};

// One position of the user. "earnings" may be absent (no earnings yet), and so
// may its "total" and "unclaimed" (0 each).
struct StakingPositionModel : StakingPositionEntity {
  static StakingPositionModel fromJson(const Json& json);
  StakingPositionEntity toEntity() const { return *this; }
};

// A JSON array of positions; any other body, or any position that does not read,
// fails the whole list.
QList<StakingPositionModel> stakingPositionsFromJson(const Json& body);

}  // namespace qv::staking
