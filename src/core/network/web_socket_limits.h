#pragma once
// Every WebSocket the program opens or accepts refuses messages and frames over
// wire::kMaxSocketMessageBytes: Qt's own limit is about 2 GB. A larger message
// closes that connection (close code 1009); the owner's reconnect rules apply.

#include <QWebSocket>

#include "core/json/wire_limits.h"

namespace qv {

inline void applyWireLimits(QWebSocket& socket) {
  socket.setMaxAllowedIncomingMessageSize(wire::kMaxSocketMessageBytes);
  socket.setMaxAllowedIncomingFrameSize(wire::kMaxSocketMessageBytes);
}

}  // namespace qv
