/*
 * Reads staking statistics and positions from JSON. Each reader first checks that it was given an
 * object and then fills a record key by key, so a thrown error leaves no half-read record behind;
 * the list reader applies the position reader to each element.
 */
#include "features/staking/data/models/staking_models.h"

namespace qv::staking {

StakingStatsModel StakingStatsModel::fromJson(const Json& json) {
  json::requireObject(json, "staking statistics");
  StakingStatsModel m;
  m.totalStaked = json::requiredNumber(json, "totalStaked");
  // A real such as 12.7 becomes 12. A number that does not fit in 64 bits gives no value and is
  // rejected here.
  const auto activeUsers = json::truncatedInteger(json::requiredNumber(json, "activeUsers"));
  if (!activeUsers) throw json::TypeError("type error: \"activeUsers\" holds a number beyond 64 bits");
  m.activeUsers = *activeUsers;
  m.avgApr = json::requiredNumber(json, "avgApr");
  m.totalRewards = json::requiredNumber(json, "totalRewards");
  return m;
}

Json StakingStatsModel::toJson() const {
  return Json{
      {"totalStaked", totalStaked}, {"activeUsers", activeUsers}, {"avgApr", avgApr}, {"totalRewards", totalRewards}};
}

StakingPositionModel StakingPositionModel::fromJson(const Json& json) {
  json::requireObject(json, "staking position");
  StakingPositionModel m;
  m.id = json::requiredString(json, "id");
  m.poolId = json::requiredString(json, "poolId");
  m.status = json::requiredString(json, "status");
  m.createdAt = json::requiredIsoDate(json, "createdAt");
  m.endDate = json::nullableIsoDate(json, "endDate");
  m.amount = json::requiredNumber(json, "amount");
  // Without "earnings" both fields keep their default of 0. With {"total": 5} the total is 5 and
  // the unclaimed part 0.
  if (const Json* earnings = json::nullableObject(json, "earnings")) {
    m.totalEarnings = json::nullableNumber(*earnings, "total").value_or(0.0);
    m.unclaimedEarnings = json::nullableNumber(*earnings, "unclaimed").value_or(0.0);
  }
  m.timeRemaining = json::nullableInteger(json, "timeRemaining");
  return m;
}

QList<StakingPositionModel> stakingPositionsFromJson(const Json& body) {
  // Names the kind received, so an object body gives "type error: the positions answer is object,
  // expected an array".
  if (!body.is_array()) {
    throw json::TypeError(std::string("type error: the positions answer is ") + body.type_name() +
                          ", expected an array");
  }
  return json::recordArray(body, &StakingPositionModel::fromJson);
}

}  // namespace qv::staking
