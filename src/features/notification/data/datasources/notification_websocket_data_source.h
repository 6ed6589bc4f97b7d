#pragma once
// The per-user notification socket: the backend pushes new notifications and
// announcements over it; each pushed batch is republished unparsed.

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include "core/json/json_reader.h"

namespace qv {

enum class WebSocketStatus { disconnected, connecting, connected, reconnecting, error };

class NotificationWebSocketDataSource : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  ~NotificationWebSocketDataSource() override = default;

  // Opens the socket for `userId`; a no-op when already connected for that user.
  // Completes when the attempt has ended; connection failures are retried on their
  // own and never reach the caller. Throws PlainException when the configuration
  // is not loaded.
  virtual QCoro::Task<void> connect(QString userId) = 0;
  // Closes the socket and stops reconnecting; the user id is kept.
  virtual QCoro::Task<void> disconnect() = 0;
  // Starts a disconnect and stops publishing; the object is not used again.
  virtual void dispose() = 0;
  virtual WebSocketStatus status() const = 0;

 signals:
  // Every status change, also to the same value.
  void statusChanged(qv::WebSocketStatus status);
  // The "payload" array of a pushed notification batch, as received.
  void notificationsReceived(const qv::Json& items);
  // The "payload" array of a pushed announcement batch, as received.
  void announcementsReceived(const qv::Json& items);
};

}  // namespace qv
