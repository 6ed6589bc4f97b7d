#pragma once

#include "core/config/app_config.h"

namespace qv {

struct ApiConstants {
  // The current WebSocket base address; follows a host failover.
  static QString wsBaseUrl() { return AppConfig::wsBaseUrl(); }
};

}  // namespace qv
