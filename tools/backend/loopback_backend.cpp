/*
 * Runs an HTTP and WebSocket server inside the caller's event loop and answers from scripted
 * replies. An accepted connection first gets a size and time guard, then goes to the HTTP side,
 * which calls handleRequest(). There a request is recorded, offered to the gate, then to queued
 * replies, routes and the fallback, and writeReply() sends the result and closes the connection.
 * WebSocket upgrades bypass that path and become peers in acceptSockets(). The wait functions spin
 * the same event loop until the recorded state satisfies them, so start() must have succeeded
 * before clients connect.
 */
#include "loopback_backend.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHttpServerRequest>
#include <QNetworkRequest>
#include <QSet>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <csignal>
#include <utility>

#include "core/json/wire_limits.h"
#include "core/network/web_socket_limits.h"

namespace qv::backend {

namespace {

// The first match wins when a header is repeated. An absent header and one with an empty value
// both give an empty result; hasHeader() tells them apart.
QByteArray findHeader(const QList<QPair<QByteArray, QByteArray>>& headers, const QByteArray& name) {
  for (const auto& [k, v] : headers) {
    if (k.compare(name, Qt::CaseInsensitive) == 0) return v;
  }
  return {};
}

// Routes and queued replies are compared with these exact uppercase strings, so a route registered
// for "get" would not match a GET.
QByteArray methodName(QHttpServerRequest::Method m) {
  switch (m) {
    case QHttpServerRequest::Method::Get:
      return "GET";
    case QHttpServerRequest::Method::Put:
      return "PUT";
    case QHttpServerRequest::Method::Delete:
      return "DELETE";
    case QHttpServerRequest::Method::Post:
      return "POST";
    case QHttpServerRequest::Method::Head:
      return "HEAD";
    case QHttpServerRequest::Method::Options:
      return "OPTIONS";
    case QHttpServerRequest::Method::Patch:
      return "PATCH";
    default:
      return "OTHER";
  }
}

QByteArray reasonPhrase(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 201:
      return "Created";
    case 204:
      return "No Content";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 307:
      return "Temporary Redirect";
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 408:
      return "Request Timeout";
    case 413:
      return "Payload Too Large";
    case 422:
      return "Unprocessable Entity";
    case 500:
      return "Internal Server Error";
    case 502:
      return "Bad Gateway";
    case 503:
      return "Service Unavailable";
    // Clients go by the number, so a generic phrase is enough: a 409 goes out as "HTTP/1.1 409
    // Status".
    default:
      return "Status";
  }
}

// Set on a socket once its request is complete or refused, which makes both checks in guard()
// stand down. It is not cleared again, because writeReply() ends the connection after one answer.
constexpr const char* kAnsweredProperty = "qvRequestComplete";
// Room for the request line and headers on top of the largest body taken.
constexpr qint64 kMaxRequestBytes = static_cast<qint64>(wire::kMaxRestBodyBytes) + 64 * 1024;

// Hands each accepted connection to `onAccepted` before the HTTP side sees it.
class GuardedTcpServer : public QTcpServer {
 public:
  GuardedTcpServer(std::function<void(QTcpSocket*)> onAccepted, QObject* parent)
      : QTcpServer(parent), onAccepted_(std::move(onAccepted)) {}

 protected:
  void incomingConnection(qintptr descriptor) override {
    auto* socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
      delete socket;
      return;
    }
    // The order matters: slots run in the order they were connected, and the HTTP side connects
    // its reader only after the socket becomes pending.
    onAccepted_(socket);
    addPendingConnection(socket);
  }

 private:
  std::function<void(QTcpSocket*)> onAccepted_;
};

}  // namespace

QByteArray RecordedRequest::header(const QByteArray& name) const {
  return findHeader(headers, name);
}

bool RecordedRequest::hasHeader(const QByteArray& name) const {
  for (const auto& h : headers) {
    if (h.first.compare(name, Qt::CaseInsensitive) == 0) return true;
  }
  return false;
}

QByteArray SocketPeer::header(const QByteArray& name) const {
  return findHeader(headers, name);
}

Reply Reply::json(const Json& body, int status) {
  Reply r;
  r.status = status;
  r.body = QByteArray::fromStdString(body.dump());
  return r;
}

Reply Reply::text(const QByteArray& body, int status) {
  Reply r;
  r.status = status;
  r.body = body;
  r.contentType = "text/plain; charset=utf-8";
  return r;
}

Reply Reply::empty(int status) {
  Reply r;
  r.status = status;
  // With no content type, writeReply() leaves the Content-Type header out.
  r.contentType.clear();
  return r;
}

Reply Reply::dropConnection() {
  Reply r;
  r.drop = true;
  return r;
}

Reply Reply::redirect(const QString& location, int status) {
  Reply r = empty(status);
  r.headers.append({"Location", location.toUtf8()});
  return r;
}

LoopbackBackend::LoopbackBackend(QObject* parent) : QAbstractHttpServer(parent) {
  connect(this, &QAbstractHttpServer::newWebSocketConnection, this, &LoopbackBackend::acceptSockets);
}

LoopbackBackend::~LoopbackBackend() {
  for (auto& s : ownedSockets_) {
    if (!s) continue;
    // Aborting can emit disconnected, which would call forgetPeer() and erase from ownedSockets_
    // during this loop.
    s->disconnect(this);  // no forgetting while this list is walked
    s->abort();
  }
}

bool LoopbackBackend::start(quint16 port) {
  return start(QHostAddress(QHostAddress::LocalHost), port);
}

bool LoopbackBackend::start(const QHostAddress& address, quint16 port) {
#ifdef Q_OS_UNIX
  // A client that hangs up while an answer is written must not end the server.
  std::signal(SIGPIPE, SIG_IGN);
#endif
  address_ = address;
  tcp_ = new GuardedTcpServer([this](QTcpSocket* socket) { guard(socket); }, this);
  // A failed server object stays in tcp_ so that listenError() can still read its error text.
  if (!tcp_->listen(address, port)) return false;
  bind(tcp_);
  return true;
}

QString LoopbackBackend::listenError() const {
  return tcp_ ? tcp_->errorString() : QString();
}

quint16 LoopbackBackend::port() const {
  return tcp_ ? tcp_->serverPort() : 0;
}

namespace {

QString hostText(const QHostAddress& address) {
  // A wildcard address is for listening, not for connecting to, so URLs name the loopback address
  // instead.
  if (address == QHostAddress::LocalHost || address == QHostAddress::Any || address == QHostAddress::AnyIPv4) {
    return QStringLiteral("127.0.0.1");
  }
  if (address.protocol() == QAbstractSocket::IPv6Protocol) return u'[' + address.toString() + u']';
  return address.toString();
}

}  // namespace

QString LoopbackBackend::baseUrl() const {
  return QStringLiteral("http://%1:%2").arg(hostText(address_)).arg(port());
}

QString LoopbackBackend::wsBaseUrl() const {
  return QStringLiteral("ws://%1:%2").arg(hostText(address_)).arg(port());
}

void LoopbackBackend::on(const QByteArray& method, const QString& path, Handler handler) {
  // Inserting at the front is what lets a later exact registration override an earlier one, since
  // answerFor() takes the first match.
  routes_.insert(routes_.begin(), Route{method, path, false, std::move(handler)});
}

void LoopbackBackend::on(const QByteArray& method, const QString& path, const Reply& reply) {
  on(method, path, [reply](const RecordedRequest&) { return reply; });
}

void LoopbackBackend::onPrefix(const QByteArray& method, const QString& prefix, Handler handler) {
  // Prefix routes go to the back, so the earliest matching one wins, not the longest. With "/a"
  // registered before "/a/b", a request for "/a/b/c" reaches the "/a" handler.
  routes_.push_back(Route{method, prefix, true, std::move(handler)});
}

void LoopbackBackend::enqueue(const QByteArray& method, const QString& path, const Reply& reply) {
  queued_[{method, path}].push_back(reply);
}

QList<RecordedRequest> LoopbackBackend::requestsTo(const QString& path) const {
  QList<RecordedRequest> out;
  for (const auto& r : requests_) {
    if (r.path == path) out.append(r);
  }
  return out;
}

Reply LoopbackBackend::answerFor(const RecordedRequest& request) {
  auto q = queued_.find({request.method, request.path});
  // Each queued reply serves one request. After two enqueue() calls for the same method and path,
  // the third request finds the queue empty and falls through to the routes.
  if (q != queued_.end() && !q->second.empty()) {
    Reply r = q->second.front();
    q->second.pop_front();
    return r;
  }
  // Exact routes win over prefix routes; later exact registrations win over earlier ones.
  for (const auto& route : routes_) {
    if (!route.prefix && route.method == request.method && route.path == request.path) return route.handler(request);
  }
  for (const auto& route : routes_) {
    if (route.prefix && route.method == request.method && request.path.startsWith(route.path)) {
      return route.handler(request);
    }
  }
  if (fallback_) return fallback_(request);
  return Reply::json(Json{{"message", "Not found"}}, 404);
}

void LoopbackBackend::guard(QTcpSocket* socket) {
  // Connected before the HTTP side's own reader, so each chunk is counted as it arrives.
  auto received = std::make_shared<qint64>(0);
  // The counter is shared through the lambda and lives as long as this connection to the socket.
  connect(socket, &QTcpSocket::readyRead, socket, [this, socket, received] {
    if (socket->property(kAnsweredProperty).toBool()) return;
    *received += socket->bytesAvailable();
    if (*received > kMaxRequestBytes) {
      socket->setProperty(kAnsweredProperty, true);
      // Emptying the buffer leaves nothing of this chunk for the HTTP side's reader, which runs
      // next.
      socket->readAll();
      writeReply(socket, Reply::json(Json{{"message", "Request too large"}}, 413));
    }
  });
  // Zero or a negative value turns off only the time limit; the size limit above is already
  // connected.
  if (requestTimeoutMs_ <= 0) return;
  // The socket is the timer's context, so the callback does not run once the socket is destroyed.
  QTimer::singleShot(requestTimeoutMs_, socket, [this, socket] {
    if (socket->property(kAnsweredProperty).toBool() || socket->state() != QAbstractSocket::ConnectedState) return;
    socket->setProperty(kAnsweredProperty, true);
    writeReply(socket, Reply::json(Json{{"message", "Request timed out"}}, 408));
  });
}

bool LoopbackBackend::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
  // Must come before any return: an upgraded WebSocket stays open past the timeout and may receive
  // more than one request's worth of bytes, and guard() must leave it alone.
  socket->setProperty(kAnsweredProperty, true);
  // WebSocket upgrades are answered by the server's socket side after this call;
  // one refused here gets the missing handler's 404.
  if (request.value("upgrade").compare("websocket", Qt::CaseInsensitive) == 0) {
    // Upgrades return before the recording below, so they do not appear in requests(). An unset
    // list accepts every path, while an empty list refuses every path.
    return !socketPaths_ || socketPaths_->contains(request.url().path());
  }
  RecordedRequest rec;
  rec.method = methodName(request.method());
  rec.path = request.url().path();
  rec.query = request.query();
  rec.headers = request.headers();
  rec.body = request.body();
  // Recorded before the answer is chosen, so a handler finds its own request in the history, and
  // waitForRequests() can succeed while the answer is still delayed or held.
  if (keepHistory_) requests_.append(rec);
  emit requestReceived(rec.path);

  // A gate answer skips answerFor() altogether, so a queued one-shot reply is not used up by it.
  std::optional<Reply> gated = gate_ ? gate_(rec) : std::nullopt;
  const Reply reply = gated ? *gated : answerFor(rec);
  // Holding takes precedence over a delay: a reply with both is written as soon as releaseHeld()
  // runs, without waiting delayMs.
  if (reply.held) {
    held_.emplace_back(QPointer<QTcpSocket>(socket), reply);
  } else if (reply.delayMs > 0) {
    // The client may hang up and its socket be deleted during the delay; the QPointer then turns
    // null and the reply is discarded.
    QPointer<QTcpSocket> guard(socket);
    QTimer::singleShot(reply.delayMs, this, [this, guard, reply] {
      if (guard) writeReply(guard, reply);
    });
  } else {
    writeReply(socket, reply);
  }
  return true;
}

int LoopbackBackend::releaseHeld() {
  int sent = 0;
  // The list is emptied before anything is written, and entries with closed connections are
  // discarded too. With three held and one client gone, this returns 2 and a second call returns
  // 0.
  for (auto& [socket, reply] : std::exchange(held_, {})) {
    if (!socket || socket->state() != QAbstractSocket::ConnectedState) continue;
    writeReply(socket, reply);
    ++sent;
  }
  return sent;
}

int LoopbackBackend::heldOpen() const {
  return int(std::count_if(held_.begin(), held_.end(), [](const auto& held) {
    return held.first && held.first->state() == QAbstractSocket::ConnectedState;
  }));
}

// handleRequest() returns true for ordinary requests, so its false, for a refused upgrade, leads
// here. The handler given to setFallback() is not consulted.
void LoopbackBackend::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) {
  socket->setProperty(kAnsweredProperty, true);
  writeReply(socket, Reply::json(Json{{"message", "Not found"}}, 404));
}

void LoopbackBackend::writeReply(QTcpSocket* socket, const Reply& reply) {
  // Checked first, so a delayed or held reply that drops the connection does so only when its time
  // comes.
  if (reply.drop) {
    socket->abort();
    return;
  }
  QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
  if (!reply.contentType.isEmpty()) out += "Content-Type: " + reply.contentType + "\r\n";
  for (const auto& [k, v] : reply.headers) out += k + ": " + v + "\r\n";
  // The full length is announced even for a dripped body, so the client knows how many bytes are
  // still to come.
  out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
  out += "Connection: close\r\n\r\n";
  if (reply.dripEveryMs > 0) {
    socket->write(out);
    auto* drip = new QTimer(socket);
    // A 3-byte body at 100 ms sends a byte at about 100, 200 and 300 ms and closes on the third
    // tick. An empty body closes on the first.
    connect(drip, &QTimer::timeout, socket, [socket, drip, body = reply.body, sent = qsizetype(0)]() mutable {
      if (sent < body.size()) socket->write(body.constData() + sent++, 1);
      if (sent >= body.size()) {
        drip->stop();
        socket->disconnectFromHost();
      }
    });
    drip->start(reply.dripEveryMs);
    return;
  }
  out += reply.body;
  socket->write(out);
  // Closes only after the pending bytes are written, unlike the abort() used for a drop.
  socket->disconnectFromHost();
}

void LoopbackBackend::acceptSockets() {
  // One signal may stand for several waiting connections, so the queue is drained completely.
  while (hasPendingWebSocketConnections()) {
    std::unique_ptr<QWebSocket> ws = nextPendingWebSocketConnection();
    if (!ws) continue;
    applyWireLimits(*ws);
    auto peer = std::make_unique<SocketPeer>();
    peer->socket = ws.get();
    peer->path = ws->requestUrl().path();
    peer->query = QUrlQuery(ws->requestUrl());
    const QNetworkRequest handshake = ws->request();
    for (const QByteArray& name : handshake.rawHeaderList()) {
      peer->headers.append({name, handshake.rawHeader(name)});
    }
    // The peer is held by unique_ptr, so this address stays valid when peers_ grows and moves its
    // elements.
    SocketPeer* raw = peer.get();
    connect(ws.get(), &QWebSocket::textMessageReceived, this, [this, raw](const QString& text) {
      if (keepHistory_) raw->received.append(text);
      if (auto h = frameHandlers_.value(raw->path)) h(*raw, text);
      emit frameReceived(raw->path, text);
    });
    connect(ws.get(), &QWebSocket::disconnected, this, [this, raw] { forgetPeer(raw); });
    peers_.push_back(std::move(peer));
    ownedSockets_.push_back(std::move(ws));
    // Emitted after the peer is stored, so a listener already finds it through lastPeer() or
    // peers().
    emit peerConnected(raw->path);
  }
}

void LoopbackBackend::forgetPeer(SocketPeer* peer) {
  emit peerClosed(peer);
  // With history kept, closed peers remain in peers() along with their received frames; only
  // isOpen() tells them from live ones.
  if (keepHistory_) return;
  // Read before the erase below, which destroys the peer.
  QWebSocket* socket = peer->socket;
  std::erase_if(peers_, [peer](const auto& p) { return p.get() == peer; });
  // The socket is inside its own signal: let the event loop delete it.
  for (auto& owned : ownedSockets_) {
    if (owned.get() == socket) owned.release()->deleteLater();
  }
  // release() left a null entry behind, which is removed here.
  std::erase_if(ownedSockets_, [](const auto& s) { return !s; });
}

void LoopbackBackend::onFrame(const QString& path, FrameHandler handler) {
  frameHandlers_.insert(path, std::move(handler));
}

// Peers come in the order they were accepted, which is why lastPeer() returns the newest. The
// backend keeps ownership; without history a pointer is valid only until its socket closes.
std::vector<SocketPeer*> LoopbackBackend::peers(const QString& path) {
  std::vector<SocketPeer*> out;
  for (auto& p : peers_) {
    if (path.isEmpty() || p->path == path) out.push_back(p.get());
  }
  return out;
}

SocketPeer* LoopbackBackend::lastPeer(const QString& path) {
  auto all = peers(path);
  return all.empty() ? nullptr : all.back();
}

int LoopbackBackend::openPeers(const QString& path) {
  int n = 0;
  for (auto* p : peers(path)) n += p->isOpen() ? 1 : 0;
  return n;
}

void LoopbackBackend::push(const QString& path, const Json& frame) {
  pushText(path, QString::fromStdString(frame.dump()));
}

void LoopbackBackend::pushText(const QString& path, const QString& text) {
  for (auto* p : peers(path)) {
    if (p->isOpen()) p->socket->sendTextMessage(text);
  }
}

void LoopbackBackend::dropSockets(const QString& path) {
  for (auto* p : peers(path)) {
    if (p->isOpen()) p->socket->close(QWebSocketProtocol::CloseCodeGoingAway);
  }
}

// The condition is tested before the clock, so one that already holds succeeds even with a timeout
// of 0. Processing events here lets a server on the calling thread make progress, and the short
// sleep keeps the loop from using a full core.
bool LoopbackBackend::spinUntil(const std::function<bool()>& done, int timeoutMs) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(1);
  }
  return true;
}

bool LoopbackBackend::waitForRequests(int count, int timeoutMs, const QString& path) {
  return spinUntil([&] { return (path.isEmpty() ? requests_.size() : requestsTo(path).size()) >= count; }, timeoutMs);
}

// Counts closed peers as well while history is kept: after dropSockets() on a single peer, waiting
// for its reconnection takes a count of 2.
bool LoopbackBackend::waitForPeers(int count, int timeoutMs, const QString& path) {
  return spinUntil([&] { return static_cast<int>(peers(path).size()) >= count; }, timeoutMs);
}

int LoopbackBackend::framesReceived(const QString& path) {
  int n = 0;
  for (auto* p : peers(path)) n += static_cast<int>(p->received.size());
  return n;
}

bool LoopbackBackend::waitForFrames(int count, int timeoutMs, const QString& path) {
  return spinUntil([&] { return framesReceived(path) >= count; }, timeoutMs);
}

QString idempotencyKeyOf(const RecordedRequest& request) {
  const QByteArray header = request.header("Idempotency-Key");
  if (!header.isEmpty()) return QString::fromUtf8(header);
  return json::text(json::find(request.json(), "idempotencyKey"));
}

LoopbackBackend::Handler idempotentRoute(LoopbackBackend::Handler handler) {
  // Shared because std::function copies its callable: all copies of one route see the same
  // answers. A separate idempotentRoute() call starts with its own empty table.
  auto answered = std::make_shared<QHash<QString, Reply>>();
  return [handler = std::move(handler), answered](const RecordedRequest& request) {
    const QString key = idempotencyKeyOf(request);
    if (key.isEmpty()) return handler(request);
    if (const auto it = answered->constFind(key); it != answered->cend()) return *it;
    Reply first = handler(request);
    Reply kept = first;
    // If the first answer was delayed by 500 ms or dropped, a retry with the same key gets the
    // same status and body immediately, as after an answer lost on the way.
    kept.delayMs = 0;
    kept.drop = false;
    kept.dripEveryMs = 0;
    kept.held = false;
    answered->insert(key, kept);
    return first;
  };
}

LoopbackBackend::Handler keyRefusingRoute(LoopbackBackend::Handler handler, Reply refusal) {
  auto seen = std::make_shared<QSet<QString>>();
  return [handler = std::move(handler), refusal = std::move(refusal), seen](const RecordedRequest& request) {
    const QString key = idempotencyKeyOf(request);
    if (key.isEmpty()) return handler(request);
    if (seen->contains(key)) return refusal;
    // The key is marked before the handler runs, whatever it answers: a request answered with 500
    // still uses up its key, and a retry gets the refusal.
    seen->insert(key);
    return handler(request);
  };
}

}  // namespace qv::backend
