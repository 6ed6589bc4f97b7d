#pragma once

#include "core/config/app_config.h"

namespace qv {

// `path` (beginning with "/") under the WebSocket base `base`, with exactly one "/"
// between them: a base that ends with "/" loses the path's leading one, so no
// server is asked for "//api/...".
inline QString joinSocketAddress(const QString& base, const QString& path) {
  if (base.endsWith(QLatin1Char('/')) && path.startsWith(QLatin1Char('/'))) return base + path.mid(1);
  return base + path;
}

struct ApiConstants {
  // The current WebSocket base address; follows a host failover.
  static QString wsBaseUrl() { return AppConfig::wsBaseUrl(); }
  // The address of the socket at `path` under the current WebSocket base; every
  // socket of the app builds its address here.
  static QString socketAddress(const QString& path) { return joinSocketAddress(wsBaseUrl(), path); }
};

}  // namespace qv
