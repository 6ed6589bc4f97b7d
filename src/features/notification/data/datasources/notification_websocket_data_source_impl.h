#pragma once

#include <QSet>
#include <QStringList>
#include <QUrl>
#include <memory>

#include "features/notification/data/datasources/notification_websocket_data_source.h"

class QWebSocket;

namespace qv {

class Clock;
class ClockTimer;
class NotificationService;
class SecureStore;

// Reconnects 3 s after a drop or a failed attempt, at most 5 times in a row; a
// successful connection or the next connect() starts the count afresh. Pushed
// notifications that pass the push filter are raised on the desktop once per key.
//
// The handshake carries the session headers (the socket address names the user,
// so the backend must be able to check who is asking); the address always comes
// from the current WebSocket base address, so they only go to the backend.
class NotificationWebSocketDataSourceImpl : public NotificationWebSocketDataSource {
  Q_OBJECT
 public:
  static constexpr int kMaxReconnectAttempts = 5;
  static constexpr qint64 kReconnectDelayMs = 3000;
  static constexpr int kMaxSeenKeys = 200;

  // A null store sends no session headers.
  explicit NotificationWebSocketDataSourceImpl(std::shared_ptr<SecureStore> secureStore,
                                               NotificationService& notifications, Clock& clock,
                                               QObject* parent = nullptr);
  explicit NotificationWebSocketDataSourceImpl(std::shared_ptr<SecureStore> secureStore);
  ~NotificationWebSocketDataSourceImpl() override;

  QCoro::Task<void> connect(QString userId) override;
  QCoro::Task<void> disconnect() override;
  void dispose() override;
  WebSocketStatus status() const override { return status_; }

  QString userId() const { return userId_; }
  int reconnectAttempts() const { return attempts_; }
  bool reconnectPending() const;

  // "<ws base>/api/user?userId=<id, percent-encoded>".
  static QUrl socketUrl(const QString& userId);

 signals:
  // An attempt ended: connected, failed or superseded.
  void attemptSettled();

 private:
  void closeConnection();
  QCoro::Task<void> open();
  void openDetached();
  void settle(quint64 generation, bool connected, WebSocketStatus failedStatus);
  void onText(const QString& text);
  void raiseDesktopNotifications(const Json& items);
  void scheduleReconnect();
  void onReconnectTimer();
  void setStatus(WebSocketStatus status);

  std::shared_ptr<SecureStore> store_;
  NotificationService& notifications_;
  Clock& clock_;
  std::unique_ptr<ClockTimer> reconnectTimer_;
  QWebSocket* socket_ = nullptr;
  // Bumped whenever the current attempt or connection is abandoned, so a late
  // handshake or read of an abandoned attempt changes nothing.
  quint64 generation_ = 0;
  bool handshakePending_ = false;
  WebSocketStatus status_ = WebSocketStatus::disconnected;
  QString userId_;
  bool hasUser_ = false;
  int attempts_ = 0;
  bool disposed_ = false;
  QStringList seenOrder_;
  QSet<QString> seen_;
};

}  // namespace qv
