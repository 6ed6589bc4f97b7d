#pragma once

#include "core/json/json_reader.h"
#include "features/profile/domain/entities/notification_settings_entity.h"

namespace qv {

struct NotificationSettingsModel {
  // Strict: a value that is neither boolean nor null throws json::TypeError.
  static NotificationSettingsEntity fromJson(const Json& json);
  static Json toJson(const NotificationSettingsEntity& settings);
};

}  // namespace qv
