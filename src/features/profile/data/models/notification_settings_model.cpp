/*
 * Converts the email, SMS and push settings between JSON and the entity, null included.
 */
#include "features/profile/data/models/notification_settings_model.h"

namespace qv {

NotificationSettingsEntity NotificationSettingsModel::fromJson(const Json& j) {
  json::requireObject(j, "settings");
  // Filled by position, so this order must match the entity's.
  return NotificationSettingsEntity{json::nullableBool(j, "email"), json::nullableBool(j, "sms"),
                                    json::nullableBool(j, "push")};
}

// An unset value is written as null, so all three keys are present.
Json NotificationSettingsModel::toJson(const NotificationSettingsEntity& s) {
  Json j = Json::object();
  j["email"] = json::orNull(s.email);
  j["sms"] = json::orNull(s.sms);
  j["push"] = json::orNull(s.push);
  return j;
}

}  // namespace qv
