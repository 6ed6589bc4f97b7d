/*
 * Reads and writes the two-factor record, adding the secret and recovery codes to the state
 * inherited from TwoFactorEntity.
 */
#include "features/profile/data/models/profile_two_factor_model.h"

namespace qv::profile {

TwoFactorModel TwoFactorModel::fromJson(const Json& j) {
  json::requireObject(j, "twoFactor");
  TwoFactorModel m;
  m.type = json::nullableString(j, "type");
  m.enabled = json::nullableBool(j, "enabled");
  m.secret = json::nullableString(j, "secret");
  if (const Json* codes = json::find(j, "recoveryCodes")) {
    m.recoveryCodes = json::stringList(codes);
    // Thrown so that a bad list isn't mistaken for an absent one; ProfileModel::fromJson then
    // drops the whole two-factor record.
    if (!m.recoveryCodes) throw json::TypeError("type error: \"recoveryCodes\" must be a list of text");
  }
  return m;
}

Json TwoFactorModel::toJson() const {
  Json j = Json::object();
  j["type"] = json::orNull(type);
  j["enabled"] = json::orNull(enabled);
  j["secret"] = json::orNull(secret);
  j["recoveryCodes"] = json::orNull(recoveryCodes);
  return j;
}

}  // namespace qv::profile
