#pragma once
// The generic socket service the registry provides; it offers no operations of its own.

#include <QObject>

namespace qv {

enum class WebSocketConnectionStatus { disconnected, connecting, connected, reconnecting, error };

struct WebSocketMessage {};

class WebSocketService : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
};

}  // namespace qv
