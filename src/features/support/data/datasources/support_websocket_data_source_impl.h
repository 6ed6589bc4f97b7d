#pragma once

#include <QHash>
#include <QStringList>
#include <QUrl>
#include <memory>

#include "features/support/data/datasources/support_websocket_data_source.h"

class QWebSocket;

namespace qv {

class SecureStore;

// One connection to "<ws base>/api/user/support/ticket" for all watched tickets,
// with no reconnection: after it ends, only a newly watched id opens a new one,
// which subscribes that id alone. The handshake carries the session headers (a
// subscription names any ticket id, so the backend must know who asks); the
// address always comes from the current WebSocket base address, so they only go
// to the backend. Subscriptions made before the handshake completes wait for it.
// Destroying the data source closes the connection and ends every stream.
class SupportWebSocketDataSourceImpl : public SupportWebSocketDataSource {
  Q_OBJECT
 public:
  // A null store sends no session headers.
  explicit SupportWebSocketDataSourceImpl(std::shared_ptr<SecureStore> secureStore, QObject* parent = nullptr);
  ~SupportWebSocketDataSourceImpl() override;

  SupportTicketStream* watchTicket(const QString& ticketId) override;

  // True from opening a connection until it fails or ends.
  bool isConnected() const { return connected_; }

  static QUrl socketUrl();

 signals:
  // The current attempt's handshake ended, completed or not.
  void handshakeSettled();

 private:
  void connectIfNeeded(const QString& firstTicketId);
  QCoro::Task<void> open(quint64 generation);
  void subscribe(const QString& ticketId);
  void sendSubscription(const QString& ticketId);
  void onHandshakeSettled(quint64 generation, bool completed);
  void onEnded(quint64 generation);
  void onText(const QString& text);
  void closeSocket();

  std::shared_ptr<SecureStore> store_;
  QWebSocket* socket_ = nullptr;
  // Bumped whenever a connection is given up, so late signals and a late header
  // read of an earlier one change nothing.
  quint64 generation_ = 0;
  bool connected_ = false;
  bool handshakePending_ = false;
  QStringList waitingSubscriptions_;
  QHash<QString, SupportTicketStream*> streams_;
};

}  // namespace qv
