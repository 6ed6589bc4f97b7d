/*
 * Keeps a notification socket open for one user and turns its text frames into signals and desktop
 * notifications. connect() and the reconnect timer both close what is there and run open(), which
 * reads the session headers, starts the handshake and waits for its end. settle() records how an
 * attempt or connection ended and, after a failure, schedules the next try. Each attempt remembers
 * the value of generation_ it started with, and open() and settle() give up once that number has
 * moved on.
 */
#include "features/notification/data/datasources/notification_websocket_data_source_impl.h"

#include <QLoggingCategory>
#include <QNetworkRequest>
#include <QPointer>
#include <QWebSocket>

#include "core/async/next_emission.h"
#include "core/constants/api_constants.h"
#include "core/network/session_headers.h"
#include "core/network/web_socket_limits.h"
#include "core/services/notification_service.h"
#include "core/time/clock.h"
#include "features/notification/data/datasources/notification_push_filter.h"

// Diagnostics never name the socket address: it carries the user id.
Q_LOGGING_CATEGORY(lcNotificationSocket, "qv.notification.socket")

namespace qv {

NotificationWebSocketDataSourceImpl::NotificationWebSocketDataSourceImpl(std::shared_ptr<SecureStore> secureStore,
                                                                         NotificationService& notifications,
                                                                         Clock& clock, QObject* parent)
    : NotificationWebSocketDataSource(parent),
      store_(std::move(secureStore)),
      notifications_(notifications),
      clock_(clock),
      reconnectTimer_(clock.createTimer()) {
  // Qualified because the class's own connect(userId) hides QObject::connect.
  QObject::connect(reconnectTimer_.get(), &ClockTimer::timeout, this, [this] { onReconnectTimer(); });
}

NotificationWebSocketDataSourceImpl::NotificationWebSocketDataSourceImpl(std::shared_ptr<SecureStore> secureStore)
    : NotificationWebSocketDataSourceImpl(std::move(secureStore), NotificationService::instance(), Clock::system()) {}

NotificationWebSocketDataSourceImpl::~NotificationWebSocketDataSourceImpl() {
  // A waiting connect() is not resumed from here; it ends when this object is gone.
  disposed_ = true;
  // Cleared first, so that closeConnection() finds no waiting attempt and does not emit
  // attemptSettled.
  handshakePending_ = false;
  closeConnection();
}

QUrl NotificationWebSocketDataSourceImpl::socketUrl(const QString& userId) {
  QUrl url(ApiConstants::socketAddress(QStringLiteral("/api/user")));
  // An id "a&b" is sent as userId=a%26b, so it cannot add a second parameter.
  url.setQuery(QStringLiteral("userId=") + QString::fromLatin1(QUrl::toPercentEncoding(userId)), QUrl::StrictMode);
  return url;
}

bool NotificationWebSocketDataSourceImpl::reconnectPending() const {
  return reconnectTimer_->isActive();
}

void NotificationWebSocketDataSourceImpl::setStatus(WebSocketStatus status) {
  status_ = status;
  if (!disposed_) emit statusChanged(status);
}

// Abandons whatever is current: a planned reconnect, a header read, a handshake or an open
// connection. It leaves attempts_ alone, because the reconnect path also runs through here and
// must keep its count.
void NotificationWebSocketDataSourceImpl::closeConnection() {
  reconnectTimer_->stop();
  ++generation_;
  const bool wasPending = handshakePending_;
  handshakePending_ = false;
  if (socket_) {
    QWebSocket* old = std::exchange(socket_, nullptr);
    // Signals are cut before abort(), so that closing on purpose is not taken for a drop and does
    // not schedule a reconnect.
    old->disconnect(this);
    old->abort();
    old->deleteLater();
  }
  status_ = WebSocketStatus::disconnected;
  if (!disposed_) emit statusChanged(status_);
  // Comes last, when the state is settled, because it resumes an open() that is still waiting.
  if (wasPending) emit attemptSettled();
}

QCoro::Task<void> NotificationWebSocketDataSourceImpl::disconnect() {
  closeConnection();
  attempts_ = 0;
  co_return;
}

void NotificationWebSocketDataSourceImpl::dispose() {
  closeConnection();
  attempts_ = 0;
  // Set after closing, so the final disconnected status is still published.
  disposed_ = true;
}

QCoro::Task<void> NotificationWebSocketDataSourceImpl::connect(QString userId) {
  if (status_ == WebSocketStatus::connected && hasUser_ && userId == userId_) co_return;
  // Also supersedes a handshake still under way, even for the same user; listeners see
  // disconnected, then connecting.
  closeConnection();
  attempts_ = 0;
  userId_ = userId;
  hasUser_ = true;
  setStatus(WebSocketStatus::connecting);
  co_await open();
}

QCoro::Task<void> NotificationWebSocketDataSourceImpl::open() {
  const quint64 generation = ++generation_;
  const QUrl url = socketUrl(userId_);  // throws while the configuration is not loaded
  // Set after the address is built, so a throw there leaves no attempt marked as pending.
  handshakePending_ = true;

  QNetworkRequest request(url);
  // The object may be destroyed during the wait, so this pointer is tested before any member is
  // read.
  QPointer<NotificationWebSocketDataSourceImpl> self(this);
  const bool headersRead = co_await setSessionHeaders(store_, request);
  if (!self || generation != generation_) co_return;  // gone, or superseded while reading the store
  if (!headersRead) {
    qCDebug(lcNotificationSocket) << "session headers unreadable";
    // Counts as a failed attempt, so it is retried like a network error.
    settle(generation, false, WebSocketStatus::error);
    co_return;
  }

  socket_ = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
  applyWireLimits(*socket_);
  QWebSocket* socket = socket_;
  QObject::connect(socket, &QWebSocket::connected, this,
                   [this, generation] { settle(generation, true, WebSocketStatus::connected); });
  QObject::connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
                   [this, generation](QAbstractSocket::SocketError e) {
                     qCDebug(lcNotificationSocket) << "socket error" << e;
                     settle(generation, false, WebSocketStatus::error);
                   });
  // A failure may report both an error and a disconnect; the first to arrive moves generation_ on
  // and the second is ignored. A drop during the handshake is an error, a later one a plain
  // disconnect.
  QObject::connect(socket, &QWebSocket::disconnected, this, [this, generation] {
    settle(generation, false, handshakePending_ ? WebSocketStatus::error : WebSocketStatus::disconnected);
  });
  QObject::connect(socket, &QWebSocket::textMessageReceived, this, [this](const QString& text) { onText(text); });
  socket->open(request);

  // The signal does not say which attempt ended, so both conditions are checked again after each
  // wake. If the attempt has already settled, there is no wait at all.
  while (generation == generation_ && handshakePending_) {
    // False when this data source is destroyed meanwhile: end without touching it.
    if (!co_await nextEmission(this, &NotificationWebSocketDataSourceImpl::attemptSettled)) co_return;
  }
}

// One end of the current attempt or connection; later signals of the same socket
// are ignored because the socket is let go here.
void NotificationWebSocketDataSourceImpl::settle(quint64 generation, bool connected, WebSocketStatus failedStatus) {
  // Success leaves generation_ unchanged, so a later drop of the same connection still gets past
  // this test.
  if (generation != generation_) return;
  const bool wasPending = handshakePending_;
  handshakePending_ = false;
  if (connected) {
    setStatus(WebSocketStatus::connected);
    attempts_ = 0;
    // The inner double braces make the payload an object, {"type": "auth"}, and not a list of two
    // strings.
    const Json subscribe = {{"type", "SUBSCRIBE"}, {"payload", {{"type", "auth"}}}};
    socket_->sendTextMessage(json::toQString(subscribe.dump()));
  } else {
    ++generation_;
    if (socket_) {
      QWebSocket* old = std::exchange(socket_, nullptr);
      old->disconnect(this);
      old->abort();
      old->deleteLater();
    }
    setStatus(failedStatus);
    scheduleReconnect();
  }
  if (wasPending) emit attemptSettled();
}

void NotificationWebSocketDataSourceImpl::scheduleReconnect() {
  // attempts_ grows when the timer fires: after a drop at 0 the tries count 1 to 5, and when the
  // fifth fails no further one is planned.
  if (disposed_ || attempts_ >= kMaxReconnectAttempts || !hasUser_) {
    if (attempts_ >= kMaxReconnectAttempts) qCDebug(lcNotificationSocket) << "Max reconnection attempts reached";
    return;
  }
  reconnectTimer_->start(kReconnectDelayMs, true);
}

// Publishes reconnecting, disconnected and connecting in turn. The count is raised here and not
// reset as in connect(), which is what lets the limit take effect.
void NotificationWebSocketDataSourceImpl::onReconnectTimer() {
  if (status_ == WebSocketStatus::connected || !hasUser_) return;
  ++attempts_;
  setStatus(WebSocketStatus::reconnecting);
  closeConnection();
  setStatus(WebSocketStatus::connecting);
  openDetached();
}

void NotificationWebSocketDataSourceImpl::openDetached() {
  // The object is passed as a parameter, which the coroutine frame copies; a capture would live in
  // the lambda, which is gone when this function returns. Nobody awaits the task, so exceptions
  // end here.
  auto run = [](NotificationWebSocketDataSourceImpl* self) -> QCoro::Task<void> {
    try {
      co_await self->open();
    } catch (...) {
      qCDebug(lcNotificationSocket) << "reconnect could not start";
    }
  };
  run(this);
}

void NotificationWebSocketDataSourceImpl::onText(const QString& text) {
  const Json frame = json::parse(text.toUtf8());
  if (!frame.is_object()) return;
  const Json* type = json::find(frame, "type");
  const Json* method = json::find(frame, "method");
  const Json* payload = json::find(frame, "payload");
  if ((type && !type->is_string()) || (method && !method->is_string()) || (payload && !payload->is_array())) return;
  // Only a frame such as {"type": "notifications", "method": "create", "payload": [...]} gets
  // further; others are dropped silently.
  if (!type || !method || !payload || method->get<std::string>() != "create") return;
  const std::string kind = type->get<std::string>();
  if (kind == "notifications") {
    const Json items = *payload;
    if (!disposed_) emit notificationsReceived(items);
    raiseDesktopNotifications(items);
  } else if (kind == "announcements") {
    if (!disposed_) emit announcementsReceived(*payload);
  }
}

void NotificationWebSocketDataSourceImpl::raiseDesktopNotifications(const Json& items) {
  for (const Json& item : items) {
    if (!item.is_object() || !shouldPushLocalNotification(item)) continue;
    const QString key = localNotificationKey(item);
    if (seen_.contains(key)) continue;
    // The set answers lookups and the list remembers the order of arrival; both hold the same
    // keys.
    seen_.insert(key);
    seenOrder_.append(key);
    // The 201st key pushes out the oldest, whose notification would be raised again if it were
    // pushed once more.
    if (seenOrder_.size() > kMaxSeenKeys) seen_.remove(seenOrder_.takeFirst());
    const auto shown = localNotificationFor(item);
    if (!shown) continue;
    // Started, not awaited: a failing desktop notification does not concern the socket.
    notifications_.showNotification(shown->category, shown->priority, shown->title, shown->body);
  }
}

}  // namespace qv
