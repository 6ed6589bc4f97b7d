/*
 * Exercises an in-process HTTP and WebSocket server over real loopback connections. Each test
 * starts a server of its own, registers replies or frame handlers, drives it with Qt's own network
 * clients, then compares what the client got with what the server recorded. Qt's clients deliver
 * through the event loop, so the tests wait with await() or waitUntil(), which keep it running,
 * and never by blocking.
 */
#include "backend/loopback_backend.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>
#include <QWebSocket>

#include "support/test_support.h"

using namespace qv;
using namespace qv::backend;

class LoopbackBackendTest : public QObject {
  Q_OBJECT
 private slots:
  void recordsRequestsAndServesRoutes() {
    LoopbackBackend server;
    QVERIFY(server.start());
    QVERIFY(server.port() != 0);
    // The handler answers 201 instead of the usual 200, so the check below shows that the status a
    // handler chooses reaches the client.
    server.on("POST", "/api/echo", [](const RecordedRequest& r) {
      return Reply::json(Json{{"got", r.json()["x"]}, {"q", r.query.queryItemValue("k").toStdString()}}, 201);
    });
    // A queued reply and a standing route share one path. The first GET uses up the queued 500 and
    // the second falls through to the route's 200, so a queued reply goes first and serves once.
    server.enqueue("GET", "/api/once", Reply::text("first", 500));
    server.on("GET", "/api/once", Reply::json(Json{{"ok", true}}));

    QNetworkAccessManager nam;
    QNetworkRequest req(QUrl(server.baseUrl() + "/api/echo?k=v"));
    req.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    req.setRawHeader("X-Test", "1");
    // Status and body are read before deleteLater(), as the reply owns both. An HTTP error such as
    // 404 still sets the status attribute, so it comes back as a number and not as an exception.
    auto send = [&](QNetworkReply* reply) -> QCoro::Task<std::pair<int, QByteArray>> {
      co_await reply;
      const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
      const QByteArray body = reply->readAll();
      reply->deleteLater();
      co_return std::pair{status, body};
    };
    // The handler copies the parsed number back, so 3.0 must return as 3.0 and not as 3.
    auto [status, body] = test::await(send(nam.post(req, QByteArray(R"({"x": 3.0})"))));
    QCOMPARE(status, 201);
    QCOMPARE(body, QByteArray(R"({"got":3.0,"q":"v"})"));
    QCOMPARE(server.requests().size(), 1);
    QCOMPARE(server.requests()[0].header("x-test"), QByteArray("1"));

    auto first = test::await(send(nam.get(QNetworkRequest(QUrl(server.baseUrl() + "/api/once")))));
    QCOMPARE(first.first, 500);
    auto second = test::await(send(nam.get(QNetworkRequest(QUrl(server.baseUrl() + "/api/once")))));
    QCOMPARE(second.first, 200);
    auto missing = test::await(send(nam.get(QNetworkRequest(QUrl(server.baseUrl() + "/nowhere")))));
    QCOMPARE(missing.first, 404);
  }

  void dropsConnections() {
    LoopbackBackend server;
    QVERIFY(server.start());
    server.on("GET", "/drop", Reply::dropConnection());
    QNetworkAccessManager nam;
    // The server closes without answering, so the reply must finish with an error instead of
    // staying open until the wait runs out.
    auto* reply = nam.get(QNetworkRequest(QUrl(server.baseUrl() + "/drop")));
    QVERIFY(test::waitUntil([&] { return reply->isFinished(); }));
    QVERIFY(reply->error() != QNetworkReply::NoError);
    reply->deleteLater();
  }

  void webSocketsShareThePort() {
    LoopbackBackend server;
    QVERIFY(server.start());
    server.onFrame("/api/ws/echo",
                   [](SocketPeer& peer, const QString& text) { peer.socket->sendTextMessage("echo:" + text); });
    QWebSocket client;
    QStringList got;
    connect(&client, &QWebSocket::textMessageReceived, this, [&](const QString& t) { got << t; });
    QNetworkRequest req(QUrl(server.wsBaseUrl() + "/api/ws/echo?token=a%2Bb"));
    req.setRawHeader("Authorization", "Bearer t");
    client.open(req);
    QVERIFY(server.waitForPeers(1, 5000, "/api/ws/echo"));
    // The two ends finish the handshake at different moments, so the server's peer and the
    // client's state are each waited for before anything is sent.
    QVERIFY(test::waitUntil([&] { return client.state() == QAbstractSocket::ConnectedState; }));
    auto* peer = server.lastPeer("/api/ws/echo");
    QCOMPARE(peer->header("authorization"), QByteArray("Bearer t"));
    // FullyDecoded turns %2B back into a plus sign, so a token containing one survives the trip
    // through the query.
    QCOMPARE(peer->query.queryItemValue("token", QUrl::FullyDecoded), QStringLiteral("a+b"));
    client.sendTextMessage("hi");
    QVERIFY(test::waitUntil([&] { return got.contains("echo:hi"); }));
    server.push("/api/ws/echo", Json{{"type", "price"}});
    QVERIFY(test::waitUntil([&] { return got.contains(R"({"type":"price"})"); }));
    server.dropSockets();
    QVERIFY(test::waitUntil([&] { return client.state() == QAbstractSocket::UnconnectedState; }));
  }

  void withoutHistoryForgetsClosedSockets() {
    LoopbackBackend server;
    server.setKeepHistory(false);
    // Port 0 lets the system choose a free port; port() then tells which one it took.
    QVERIFY(server.start(QHostAddress(QHostAddress::LocalHost), 0));
    QCOMPARE(server.baseUrl(), QStringLiteral("http://127.0.0.1:%1").arg(server.port()));
    server.on("GET", "/api/ping", Reply::json(Json{{"ok", true}}));
    QStringList frames;
    server.onFrame("/api/ws/x", [&](SocketPeer&, const QString& text) { frames << text; });
    QList<SocketPeer*> closed;
    connect(&server, &LoopbackBackend::peerClosed, this, [&](SocketPeer* peer) { closed << peer; });

    QWebSocket client;
    client.open(QUrl(server.wsBaseUrl() + "/api/ws/x"));
    QVERIFY(server.waitForPeers(1, 5000, "/api/ws/x"));
    QVERIFY(test::waitUntil([&] { return client.state() == QAbstractSocket::ConnectedState; }));
    SocketPeer* peer = server.lastPeer("/api/ws/x");
    client.sendTextMessage("hi");
    QVERIFY(test::waitUntil([&] { return frames.contains("hi"); }));
    QVERIFY(peer->received.isEmpty());  // handled, not kept
    client.close();
    QVERIFY(test::waitUntil([&] { return !closed.isEmpty(); }));
    // Compares the pointer's value only. The peer is not read through after the close, when the
    // server no longer lists it.
    QCOMPARE(closed[0], peer);
    QVERIFY(server.peers().empty());

    QNetworkAccessManager nam;
    QNetworkReply* reply = nam.get(QNetworkRequest(QUrl(server.baseUrl() + "/api/ping")));
    QVERIFY(test::waitUntil([&] { return reply->isFinished(); }));
    QCOMPARE(reply->readAll(), QByteArray(R"({"ok":true})"));
    reply->deleteLater();
    QVERIFY(server.requests().isEmpty());
  }
};

// Sockets need an event loop but no widgets, so the core application is enough.
QV_TEST_MAIN_CORE(LoopbackBackendTest)
#include "loopback_backend_test.moc"
