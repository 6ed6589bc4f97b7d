/*
 * Runs the ticket socket against a loopback server and checks subscription frames, handshake
 * headers, the routing of pushes and the end of a connection. A test points AppConfig at its own
 * server, watches ticket ids, and then waits for what the server recorded or a stream emitted. The
 * configuration must be in place before the first watch of an id, because that watch is what opens
 * the connection. AppConfig is shared by the whole process, so it is reset around the tests.
 */
#include "features/support/support_socket_test.h"

#include <QSignalSpy>
#include <QTest>

#include "backend/loopback_backend.h"
#include "core/config/app_config.h"
#include "core/storage/in_memory_secure_store.h"
#include "features/support/data/datasources/support_remote_data_source.h"
#include "features/support/data/datasources/support_websocket_data_source_impl.h"
#include "features/support/data/repositories/support_repository_impl.h"
#include "features/support/support_fixtures.h"
#include "support/test_support.h"

using namespace qv;

namespace {

const QString kSupportSocketPath = QStringLiteral("/api/user/support/ticket");

// Resets first, so that the base URL of an earlier server cannot remain in use, then loads a
// temporary file that holds only this one.
void configureSupportBackend(const QString& baseUrl) {
  AppConfig::resetForTesting();
  AppConfig::initialize(test::writeTempConfig(Json{{"baseUrl", json::toStd(baseUrl)}}));
}

// Tests compare this as text, so spacing counts too: "t1" gives
// {"action":"SUBSCRIBE","payload":{"id":"t1"}}.
QString subscriptionOf(const char* id) {
  return QString::fromStdString(Json{{"action", "SUBSCRIBE"}, {"payload", {{"id", id}}}}.dump());
}

// These three values end up in four handshake headers, as the access token is sent both as a
// bearer token and by itself.
std::shared_ptr<InMemorySecureStore> signedInStore() {
  auto store = std::make_shared<InMemorySecureStore>();
  store->values().insert("access_token", "tok");
  store->values().insert("csrf_token", "csrf");
  store->values().insert("session_id", "sid");
  return store;
}

// A backend on loopback and a data source configured for it.
struct SocketStack {
  // Declared before the socket and therefore destroyed after it, so the client side goes away
  // while its server still exists.
  backend::LoopbackBackend server;
  std::unique_ptr<SupportWebSocketDataSourceImpl> socket;

  explicit SocketStack(std::shared_ptr<SecureStore> store = signedInStore()) {
    // Throws instead of carrying on, since the tests use the socket without a null check.
    if (!server.start()) throw std::runtime_error("loopback backend did not start");
    configureSupportBackend(server.baseUrl());
    socket = std::make_unique<SupportWebSocketDataSourceImpl>(std::move(store));
  }
  ~SocketStack() { AppConfig::resetForTesting(); }

  void push(const Json& frame) { server.push(kSupportSocketPath, frame); }
};

}  // namespace

// Qt Test calls this before each test. It also covers a test whose failed check returned before
// its own reset at the end.
void SupportSocketTest::init() {
  AppConfig::resetForTesting();
}

void SupportSocketTest::watchingTwiceOpensOneConnectionWithOneSubscription() {
  SocketStack s;
  SupportTicketStream* first = s.socket->watchTicket("t1");
  SupportTicketStream* second = s.socket->watchTicket("t1");
  // The second watch hands back the stream of the first, so both callers share one object.
  QCOMPARE(first, second);
  QCOMPARE(first->ticketId(), "t1");
  QVERIFY(s.server.waitForFrames(1, 5000, kSupportSocketPath));
  QTest::qWait(50);  // room for a wrong second connection or frame
  QCOMPARE(s.server.peers(kSupportSocketPath).size(), 1u);
  const backend::SocketPeer* peer = s.server.lastPeer(kSupportSocketPath);
  QCOMPARE(peer->received, QStringList{subscriptionOf("t1")});
  QCOMPARE(peer->header("authorization"), QByteArray("Bearer tok"));
  QCOMPARE(peer->header("accesstoken"), QByteArray("tok"));
  QCOMPARE(peer->header("x-csrf-token"), QByteArray("csrf"));
  QCOMPARE(peer->header("sessionid"), QByteArray("sid"));
  QVERIFY(s.socket->isConnected());
}

void SupportSocketTest::handshakeWithoutSessionCarriesNoHeaders() {
  // With an empty store the connection still opens and the subscription is still sent; only the
  // credentials are absent.
  SocketStack s(std::make_shared<InMemorySecureStore>());
  s.socket->watchTicket("t1");
  QVERIFY(s.server.waitForFrames(1, 5000, kSupportSocketPath));
  QVERIFY(s.server.lastPeer(kSupportSocketPath)->header("authorization").isEmpty());
}

void SupportSocketTest::subscriptionsBeforeTheHandshakeAreSentOnceItCompletes() {
  SocketStack s;
  QSignalSpy settled(s.socket.get(), &SupportWebSocketDataSourceImpl::handshakeSettled);
  s.socket->watchTicket("t1");
  s.socket->watchTicket("t2");  // the handshake has not completed yet
  // The event loop has not run since the first watch, so the handshake cannot have finished and
  // both subscriptions have to wait for it.
  QCOMPARE(settled.count(), 0);
  QVERIFY(s.server.waitForFrames(2, 5000, kSupportSocketPath));
  QCOMPARE(settled.count(), 1);
  s.socket->watchTicket("t3");  // after it: sent at once
  QVERIFY(s.server.waitForFrames(3, 5000, kSupportSocketPath));
  // The waiting subscriptions go out in the order of the watch calls, ahead of the later one.
  QCOMPARE(s.server.lastPeer(kSupportSocketPath)->received,
           (QStringList{subscriptionOf("t1"), subscriptionOf("t2"), subscriptionOf("t3")}));
  QCOMPARE(s.server.peers(kSupportSocketPath).size(), 1u);
}

void SupportSocketTest::pushesReachTheRightStream() {
  SocketStack s;
  QSignalSpy one(s.socket->watchTicket("t1"), &SupportTicketStream::updated);
  QSignalSpy two(s.socket->watchTicket("t2"), &SupportTicketStream::updated);
  QVERIFY(s.server.waitForFrames(2, 5000, kSupportSocketPath));

  Json noCreatedAt = test::supportTicketJson("t1");
  noCreatedAt.erase("createdAt");
  const Json message = test::supportMessageJson("m9", "pushed");
  // Of these seven pushes three are delivered: a whole ticket to t2, a message to t1, and a
  // message to t2.
  s.push({{"method", "create"}, {"data", test::supportTicketJson("t1")}});  // ignored
  s.push({{"method", "update"}, {"data", test::supportTicketJson("t3")}});  // not watched
  s.push({{"method", "update"}, {"data", noCreatedAt}});                    // unreadable
  s.push({{"method", "reply"}, {"ticketId", "t3"}, {"data", {{"message", message}}}});
  s.push({{"method", "update"}, {"data", test::supportTicketJson("t2")}});
  s.push({{"method", "reply"}, {"ticketId", "t1"}, {"data", {{"message", message}}}});
  // Carries both ids: "id" decides the stream, so this goes to t2 although "ticketId" names t1.
  s.push({{"method", "reply"}, {"id", "t2"}, {"ticketId", "t1"}, {"data", {{"message", message}}}});

  // The last push is for t2, so its second update means the pushes before it have arrived too. The
  // wait further down leaves room for a wrong extra one.
  QTRY_COMPARE(two.count(), 2);
  QTRY_COMPARE(one.count(), 1);
  QTest::qWait(50);
  QCOMPARE(one.count(), 1);

  const auto whole = two[0][0].value<SupportTicketUpdate>();
  QVERIFY(!whole.messageOnly);
  QCOMPARE(whole.ticket, SupportTicketModel::fromJson(test::supportTicketJson("t2")));
  const auto partial = one[0][0].value<SupportTicketUpdate>();
  QVERIFY(partial.messageOnly);
  // A reply brings no ticket, only a message. The update is a bare ticket with the id, the replied
  // status and that message, so a receiver must merge it rather than replace its ticket.
  QCOMPARE(partial.ticket.id, "t1");
  QCOMPARE(partial.ticket.subject, "");
  QCOMPARE(partial.ticket.status, TicketStatus::replied);
  QCOMPARE(partial.ticket.messages.size(), 1);
  QCOMPARE(partial.ticket.messages[0].text, "pushed");
  const auto routedById = two[1][0].value<SupportTicketUpdate>();
  QVERIFY(routedById.messageOnly);
  QCOMPARE(routedById.ticket.id, "t2");
}

void SupportSocketTest::afterTheServerClosesOnlyANewIdConnectsAgain() {
  SocketStack s;
  QSignalSpy first(s.socket->watchTicket("t1"), &SupportTicketStream::updated);
  QVERIFY(s.server.waitForFrames(1, 5000, kSupportSocketPath));
  s.server.dropSockets(kSupportSocketPath);
  QTRY_VERIFY(!s.socket->isConnected());

  s.socket->watchTicket("t1");  // already watched: nothing is opened
  QTest::qWait(50);
  QCOMPARE(s.server.peers(kSupportSocketPath).size(), 1u);

  s.socket->watchTicket("t2");
  QVERIFY(s.server.waitForPeers(2, 5000, kSupportSocketPath));
  // The count runs over both connections: one frame for t1 on the first and one for t2 on the
  // second. The new connection does not subscribe t1 again.
  QVERIFY(s.server.waitForFrames(2, 5000, kSupportSocketPath));
  QCOMPARE(s.server.lastPeer(kSupportSocketPath)->received, QStringList{subscriptionOf("t2")});
  QVERIFY(s.socket->isConnected());
  QCOMPARE(first.count(), 0);
}

void SupportSocketTest::destroyingTheRepositoryClosesTheConnection() {
  backend::LoopbackBackend server;
  QVERIFY(server.start());
  configureSupportBackend(server.baseUrl());
  // The REST client may be null because this test only uses the socket. The test keeps no pointer
  // to either data source, so resetting the repository releases them.
  auto repository =
      std::make_shared<SupportRepositoryImpl>(std::make_shared<SupportRemoteDataSourceImpl>(nullptr),
                                              std::make_shared<SupportWebSocketDataSourceImpl>(signedInStore()));
  SupportTicketStream* stream = repository->watchSupportTicket("t1");
  QSignalSpy ended(stream, &SupportTicketStream::ended);
  QSignalSpy closed(&server, &backend::LoopbackBackend::peerClosed);
  QVERIFY(server.waitForFrames(1, 5000, kSupportSocketPath));
  QCOMPARE(server.openPeers(kSupportSocketPath), 1);

  repository.reset();
  // The stream ends inside reset() itself, while the server learns of the close only through the
  // event loop, hence the retrying check after it.
  QCOMPARE(ended.count(), 1);
  QTRY_COMPARE(closed.count(), 1);
  QCOMPARE(server.openPeers(kSupportSocketPath), 0);
  server.push(kSupportSocketPath, Json{{"method", "update"}, {"data", test::supportTicketJson("t1")}});
  QTest::qWait(20);  // nothing is left to read it
  AppConfig::resetForTesting();
}

void SupportSocketTest::withoutConfigurationNothingOpensUntilANewId() {
  backend::LoopbackBackend server;
  QVERIFY(server.start());
  SupportWebSocketDataSourceImpl socket(signedInStore());
  socket.watchTicket("t1");  // the configuration is not loaded: the attempt ends at once
  QVERIFY(!socket.isConnected());
  configureSupportBackend(server.baseUrl());
  // The failed attempt still counts t1 as watched, so asking again opens nothing even though the
  // configuration is now there.
  socket.watchTicket("t1");
  QTest::qWait(50);
  QCOMPARE(server.peers(kSupportSocketPath).size(), 0u);
  socket.watchTicket("t2");
  QVERIFY(server.waitForFrames(1, 5000, kSupportSocketPath));
  // Only the id that opened the connection is subscribed; t1 is not made up for.
  QCOMPARE(server.lastPeer(kSupportSocketPath)->received, QStringList{subscriptionOf("t2")});
  AppConfig::resetForTesting();
}
