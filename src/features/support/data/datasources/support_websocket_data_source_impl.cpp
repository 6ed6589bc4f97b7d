/*
 * Shares one WebSocket among all watched tickets and hands each decoded frame to the stream of its
 * ticket. The first watched id starts an attempt: the session headers are read, the socket is
 * opened, and ids watched meanwhile wait in a list that is sent once the handshake completes.
 * Failure or closing makes the object ready for a new attempt, which the next unknown id triggers.
 * The generation number ties the header read and the connection signals to their attempt, so those
 * of an abandoned one are ignored.
 */
#include "features/support/data/datasources/support_websocket_data_source_impl.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QNetworkRequest>
#include <QPointer>
#include <QWebSocket>

#include "core/constants/api_constants.h"
#include "core/network/session_headers.h"
#include "core/network/web_socket_limits.h"

// Diagnostics never name the socket address.
Q_LOGGING_CATEGORY(lcSupportSocket, "qv.support.socket")

namespace qv {

SupportWebSocketDataSourceImpl::SupportWebSocketDataSourceImpl(std::shared_ptr<SecureStore> secureStore,
                                                               QObject* parent)
    : SupportWebSocketDataSource(parent), store_(std::move(secureStore)) {}

SupportWebSocketDataSourceImpl::~SupportWebSocketDataSourceImpl() {
  // Comes before the ended() signals so that no socket signal can reach this object while it is
  // being torn down.
  closeSocket();
  // Listeners learn that nothing more comes; the streams go with this object.
  for (SupportTicketStream* stream : std::as_const(streams_)) emit stream->ended();
}

QUrl SupportWebSocketDataSourceImpl::socketUrl() {
  return QUrl(ApiConstants::socketAddress(QStringLiteral("/api/user/support/ticket")));
}

SupportTicketStream* SupportWebSocketDataSourceImpl::watchTicket(const QString& ticketId) {
  // A known id returns at once, without subscribing again, even if the connection has ended since.
  if (SupportTicketStream* known = streams_.value(ticketId)) return known;
  auto* stream = new SupportTicketStream(ticketId, this);
  streams_.insert(ticketId, stream);
  // For example, watching A starts the attempt, B watched during the handshake joins the waiting
  // list, and C watched after it is sent straight away.
  if (!connected_) {
    connectIfNeeded(ticketId);
  } else {
    subscribe(ticketId);
  }
  return stream;
}

void SupportWebSocketDataSourceImpl::connectIfNeeded(const QString& firstTicketId) {
  closeSocket();  // an earlier connection that failed is let go before the next opens
  // closeSocket has already raised the number once, so the very first attempt runs as generation
  // 2. The state below is set after closeSocket, which would clear it, and before open runs, which
  // may fail at once and has to find the handshake pending.
  const quint64 generation = ++generation_;
  connected_ = true;
  handshakePending_ = true;
  waitingSubscriptions_ = {firstTicketId};
  // Runs up to the store read at once; a configuration not yet loaded ends it there.
  auto run = [](SupportWebSocketDataSourceImpl* self, quint64 generation) -> QCoro::Task<void> {
    try {
      co_await self->open(generation);
    } catch (...) {
      qCDebug(lcSupportSocket) << "connection could not start";
    }
  };
  // The lambda captures nothing on purpose: it is gone when this function returns, while its
  // coroutine may still be suspended. Arguments are copied into the coroutine frame, captures are
  // not. Its handler also keeps a failure from being lost in the discarded task.
  run(this, generation);
}

QCoro::Task<void> SupportWebSocketDataSourceImpl::open(quint64 generation) {
  QUrl url;
  try {
    url = socketUrl();  // throws while the configuration is not loaded
  } catch (...) {
    // Settling before the rethrow clears connected_, so the next newly watched id can try again.
    onHandshakeSettled(generation, false);
    throw;
  }
  QNetworkRequest request(url);
  // The object may be destroyed during the header read. The guard is tested before any member is
  // touched, including generation_.
  QPointer<SupportWebSocketDataSourceImpl> self(this);
  const bool headersRead = co_await setSessionHeaders(store_, request);
  if (!self || generation != generation_) co_return;  // gone, or given up while reading the store
  if (!headersRead) {
    qCDebug(lcSupportSocket) << "session headers unreadable";
    onHandshakeSettled(generation, false);
    co_return;
  }

  socket_ = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
  applyWireLimits(*socket_);
  // The signals are connected before open() is called, so none of this attempt's can be missed.
  QObject::connect(socket_, &QWebSocket::connected, this, [this, generation] { onHandshakeSettled(generation, true); });
  QObject::connect(socket_, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
                   [this, generation](QAbstractSocket::SocketError e) {
                     qCDebug(lcSupportSocket) << "socket error" << e;
                     // The connection stays in place: frames still arriving on it are read.
                     if (generation != generation_) return;
                     // From here a newly watched id goes through connectIfNeeded, whose
                     // closeSocket lets this socket go.
                     connected_ = false;
                     onHandshakeSettled(generation, false);
                   });
  QObject::connect(socket_, &QWebSocket::disconnected, this, [this, generation] { onEnded(generation); });
  // Needs no generation check, because closeSocket disconnects the old socket from this object
  // before another one is opened.
  QObject::connect(socket_, &QWebSocket::textMessageReceived, this, [this](const QString& text) { onText(text); });
  socket_->open(request);
}

void SupportWebSocketDataSourceImpl::onHandshakeSettled(quint64 generation, bool completed) {
  // The first outcome of an attempt wins: an error followed by a disconnect settles the handshake,
  // and signals it, once.
  if (generation != generation_ || !handshakePending_) return;
  handshakePending_ = false;
  const QStringList waiting = std::exchange(waitingSubscriptions_, {});
  if (completed) {
    for (const QString& id : waiting) sendSubscription(id);
  } else {
    connected_ = false;  // the waiting subscriptions are dropped with the attempt
  }
  // Emitted last, so a listener that asks isConnected() sees the settled state.
  emit handshakeSettled();
}

void SupportWebSocketDataSourceImpl::onEnded(quint64 generation) {
  if (generation != generation_) return;
  // Has to come before closeSocket, which raises the generation and clears the pending flag;
  // afterwards this call would do nothing and handshakeSettled would never be emitted.
  onHandshakeSettled(generation, false);
  connected_ = false;
  closeSocket();
}

void SupportWebSocketDataSourceImpl::subscribe(const QString& ticketId) {
  if (handshakePending_) {
    waitingSubscriptions_.append(ticketId);
  } else {
    sendSubscription(ticketId);
  }
}

void SupportWebSocketDataSourceImpl::sendSubscription(const QString& ticketId) {
  if (!socket_) return;
  // For ticket "t1" this gives {"action":"SUBSCRIBE","payload":{"id":"t1"}}.
  const Json frame{{"action", "SUBSCRIBE"}, {"payload", {{"id", json::toStd(ticketId)}}}};
  socket_->sendTextMessage(json::toQString(frame.dump()));
}

void SupportWebSocketDataSourceImpl::onText(const QString& text) {
  const auto update = decodeSupportTicketFrame(text, QDateTime::currentDateTime());
  if (!update) return;
  // An update for a ticket nobody watches finds a null stream and is dropped.
  if (SupportTicketStream* stream = streams_.value(update->ticket.id)) emit stream->updated(*update);
}

void SupportWebSocketDataSourceImpl::closeSocket() {
  // Raised even when there is no socket, since an attempt still reading its headers has none yet
  // and is stopped only by this number. connected_ is left for the callers to set.
  ++generation_;
  handshakePending_ = false;
  waitingSubscriptions_.clear();
  if (!socket_) return;
  QWebSocket* old = std::exchange(socket_, nullptr);
  // Disconnecting first keeps the close below from calling back into onEnded.
  old->disconnect(this);
  old->setParent(nullptr);  // it finishes its closing handshake on its own
  old->close();
  // Deferred because this can run inside one of the socket's own signals, where deleting it at
  // once would destroy the sender.
  old->deleteLater();
}

}  // namespace qv
