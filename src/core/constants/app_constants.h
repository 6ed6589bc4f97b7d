/*
 * Forwards each call to AppConfig, so reading before a successful load throws.
 */
#pragma once

#include "core/config/app_config.h"

namespace qv {

struct AppConstants {
  static QString appName() { return AppConfig::appName(); }
  // Seconds.
  static qint64 settingsCacheDuration() { return AppConfig::settingsCacheDuration(); }
};

}  // namespace qv
