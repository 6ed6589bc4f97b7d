#pragma once
// An HTTP and WebSocket server on 127.0.0.1 with an ephemeral port.
//
// Tests script its answers and read back what the client sent; the simulated
// backend builds its routes on the same class. HTTP and WebSocket share one port,
// as on the real backend, so the client derives the socket address from the REST one.

#include <QAbstractHttpServer>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QUrlQuery>
#include <QWebSocket>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "core/json/json_reader.h"

namespace qv::backend {

struct RecordedRequest {
  QByteArray method;
  QString path;
  QUrlQuery query;
  QList<QPair<QByteArray, QByteArray>> headers;
  QByteArray body;

  // Case-insensitive header lookup; empty when absent.
  QByteArray header(const QByteArray& name) const;
  bool hasHeader(const QByteArray& name) const;
  Json json() const { return json::parse(body); }
};

struct Reply {
  int status = 200;
  QByteArray body;
  QByteArray contentType = "application/json";
  QList<QPair<QByteArray, QByteArray>> headers;
  int delayMs = 0;
  bool drop = false;    // close the connection without answering
  int dripEveryMs = 0;  // when set, the body is written one byte at a time at this pace
  bool held = false;    // kept until releaseHeld(): a late answer, or none at all when never released

  static Reply json(const Json& body, int status = 200);
  static Reply text(const QByteArray& body, int status = 200);
  static Reply empty(int status);
  static Reply dropConnection();
  static Reply redirect(const QString& location, int status = 302);
  Reply& after(int ms) {
    delayMs = ms;
    return *this;
  }
  Reply& heldBack() {
    held = true;
    return *this;
  }
  Reply& dripped(int everyMs) {
    dripEveryMs = everyMs;
    return *this;
  }
  Reply& withHeader(const QByteArray& name, const QByteArray& value) {
    headers.append({name, value});
    return *this;
  }
};

// One accepted WebSocket with the handshake it came with.
struct SocketPeer {
  QPointer<QWebSocket> socket;
  QString path;
  QUrlQuery query;
  QList<QPair<QByteArray, QByteArray>> headers;
  QStringList received;

  QByteArray header(const QByteArray& name) const;
  bool isOpen() const { return socket && socket->state() == QAbstractSocket::ConnectedState; }
};

class LoopbackBackend : public QAbstractHttpServer {
  Q_OBJECT
 public:
  using Handler = std::function<Reply(const RecordedRequest&)>;
  using FrameHandler = std::function<void(SocketPeer&, const QString&)>;

  explicit LoopbackBackend(QObject* parent = nullptr);
  ~LoopbackBackend() override;

  // Listens on 127.0.0.1 (port 0 picks a free one).
  bool start(quint16 port = 0);
  // Listens on `address`; the error of a failed start is in listenError().
  bool start(const QHostAddress& address, quint16 port);
  QString listenError() const;
  quint16 port() const;
  QString baseUrl() const;    // "http://<address>:<port>"
  QString wsBaseUrl() const;  // "ws://<address>:<port>"

  // A long-running server keeps no history: no recorded requests or frames, and
  // closed sockets are forgotten (peerClosed comes first).
  void setKeepHistory(bool keep) { keepHistory_ = keep; }

  // Routes match the exact path (without query); a prefix route matches any path
  // beginning with its text. One-shot replies queued with enqueue() come first.
  void on(const QByteArray& method, const QString& path, Handler handler);
  void on(const QByteArray& method, const QString& path, const Reply& reply);
  void onPrefix(const QByteArray& method, const QString& prefix, Handler handler);
  void enqueue(const QByteArray& method, const QString& path, const Reply& reply);
  // Answer for routes nobody registered (404 {"message": "Not found"} by default).
  void setFallback(Handler handler) { fallback_ = std::move(handler); }
  // Looked at before the routes: an answer it gives is sent instead of theirs.
  using Gate = std::function<std::optional<Reply>(const RecordedRequest&)>;
  void setGate(Gate gate) { gate_ = std::move(gate); }
  // A connection whose request is not complete this long after it opened is
  // answered 408 and closed; one sending more than its request may hold is
  // answered 413 and closed. Applies to connections accepted from then on.
  void setRequestTimeoutMs(int ms) { requestTimeoutMs_ = ms; }
  static constexpr int kDefaultRequestTimeoutMs = 10'000;

  // Sends the answers held back so far whose connections are still open, in the
  // order their requests came; returns how many were sent.
  int releaseHeld();
  // Answers held back whose client is still waiting (the connection is open).
  int heldOpen() const;

  QList<RecordedRequest> requests() const { return requests_; }
  QList<RecordedRequest> requestsTo(const QString& path) const;
  int countTo(const QString& path) const { return static_cast<int>(requestsTo(path).size()); }
  void clearRequests() { requests_.clear(); }
  // Runs the event loop until `count` requests to `path` arrived (any path when empty).
  bool waitForRequests(int count, int timeoutMs = 5000, const QString& path = {});

  // WebSocket side.
  // Routes sockets by path, as a real server does: an upgrade to any other path is
  // answered 404 and no socket opens. Until this is called every path is accepted.
  void acceptSocketsOnly(const QStringList& paths) { socketPaths_ = paths; }
  void onFrame(const QString& path, FrameHandler handler);
  std::vector<SocketPeer*> peers(const QString& path = {});
  SocketPeer* lastPeer(const QString& path = {});
  int openPeers(const QString& path = {});
  void push(const QString& path, const Json& frame);
  void pushText(const QString& path, const QString& text);
  // Closes every socket on `path` (all when empty) as a server going away would.
  void dropSockets(const QString& path = {});
  bool waitForPeers(int count, int timeoutMs = 5000, const QString& path = {});
  bool waitForFrames(int count, int timeoutMs = 5000, const QString& path = {});
  int framesReceived(const QString& path = {});

 signals:
  void requestReceived(const QString& path);
  void peerConnected(const QString& path);
  void frameReceived(const QString& path, const QString& text);
  // A socket ended; without history the peer is forgotten right after this signal.
  void peerClosed(qv::backend::SocketPeer* peer);

 protected:
  bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
  void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

 private:
  struct Route {
    QByteArray method;
    QString path;
    bool prefix = false;
    Handler handler;
  };

  Reply answerFor(const RecordedRequest& request);
  void writeReply(QTcpSocket* socket, const Reply& reply);
  void guard(QTcpSocket* socket);
  void acceptSockets();
  void forgetPeer(SocketPeer* peer);
  bool spinUntil(const std::function<bool()>& done, int timeoutMs);

  QTcpServer* tcp_ = nullptr;
  std::vector<Route> routes_;
  std::map<std::pair<QByteArray, QString>, std::deque<Reply>> queued_;
  std::vector<std::pair<QPointer<QTcpSocket>, Reply>> held_;
  Handler fallback_;
  Gate gate_;
  int requestTimeoutMs_ = kDefaultRequestTimeoutMs;
  QList<RecordedRequest> requests_;
  std::vector<std::unique_ptr<SocketPeer>> peers_;
  std::vector<std::unique_ptr<QWebSocket>> ownedSockets_;
  QHash<QString, FrameHandler> frameHandlers_;
  QHostAddress address_{QHostAddress::LocalHost};
  bool keepHistory_ = true;
  std::optional<QStringList> socketPaths_;
};

// The idempotency key of a request: its "Idempotency-Key" header, else its
// body's "idempotencyKey"; empty when it has neither.
QString idempotencyKeyOf(const RecordedRequest& request);

// A route that honours idempotency keys as a payment backend does: a request whose
// key was answered before gets that first answer again, at once, and `handler`
// does not run (nothing is filed twice); a request without a key always runs it.
// Only the answer is kept, not how it went out (a delay, a drop, a hold).
LoopbackBackend::Handler idempotentRoute(LoopbackBackend::Handler handler);

// A route that refuses a key it has seen, as some backends do: a request whose key
// came before is answered with `refusal` and `handler` does not run; a request
// with a new key, or without one, runs it.
LoopbackBackend::Handler keyRefusingRoute(LoopbackBackend::Handler handler,
                                          Reply refusal = Reply::json(Json{{"message", "Duplicate request"}}, 409));

}  // namespace qv::backend
