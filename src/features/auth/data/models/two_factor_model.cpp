/*
 * Reads and writes the two-factor record under the same five keys, so that a stored user can be
 * restored with it.
 */
#include "features/auth/data/models/two_factor_model.h"

namespace qv {

TwoFactorModel TwoFactorModel::fromJson(const Json& j) {
  json::requireObject(j, "twoFactor");
  TwoFactorModel m;
  m.id = json::requiredString(j, "id");
  m.userId = json::requiredString(j, "userId");
  m.type = json::requiredString(j, "type");
  m.enabled = json::requiredBool(j, "enabled");
  // The only key that may be missing; an absent secret is written back as null.
  m.secret = json::nullableString(j, "secret");
  return m;
}

Json TwoFactorModel::toJson() const {
  Json j = Json::object();
  j["id"] = json::toStd(id);
  j["userId"] = json::toStd(userId);
  j["type"] = json::toStd(type);
  j["enabled"] = enabled;
  j["secret"] = json::orNull(secret);
  return j;
}

}  // namespace qv
