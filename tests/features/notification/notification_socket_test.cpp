/*
 * Runs the notification WebSocket data source against a loopback backend and checks its handshake,
 * published batches, desktop notifications, reconnecting and shutdown. Fixture puts the data
 * source on a manual clock, so the reconnect delay passes only when a test advances it; Live adds
 * the server and signal spies and must be opened before use. Tests push frames from the server and
 * wait for the signals, since delivery is asynchronous. AppConfig is shared by the whole process:
 * init clears it before each test, and configure has to run before connect can succeed.
 */
#include "features/notification/notification_socket_test.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include "backend/loopback_backend.h"
#include "core/config/app_config.h"
#include "core/errors/plain_exception.h"
#include "core/services/notification_service.h"
#include "core/storage/in_memory_secure_store.h"
#include "core/time/clock.h"
#include "features/notification/data/datasources/notification_websocket_data_source_impl.h"
#include "features/notification/notification_registrations.h"
#include "injection/service_registry.h"
#include "support/recording_notification_platform.h"
#include "support/test_support.h"

using namespace qv;

namespace {

const QString kPath = QStringLiteral("/api/user");

// The backend's address differs from test to test, so the previous configuration is dropped before
// the new one is read from a temporary file.
void configure(const QString& baseUrl) {
  AppConfig::resetForTesting();
  AppConfig::initialize(test::writeTempConfig(Json{{"baseUrl", json::toStd(baseUrl)}}));
}

// One data source on a manual clock, a recording desktop facility and a signed-in store.
struct Fixture {
  // Shared with the recording platform, which is moved into the service, so that tests can still
  // read what was shown.
  std::shared_ptr<QList<test::ShownNotification>> shown = std::make_shared<QList<test::ShownNotification>>();
  NotificationService notifications{std::make_unique<test::RecordingNotificationPlatform>(shown)};
  ManualClock clock;
  std::shared_ptr<InMemorySecureStore> store = std::make_shared<InMemorySecureStore>();
  // Declared after the store, service and clock it is built from, so it is also destroyed before
  // them.
  NotificationWebSocketDataSourceImpl socket{store, notifications, clock};
  QList<WebSocketStatus> statuses;

  Fixture() {
    store->values().insert("access_token", "tok");
    store->values().insert("csrf_token", "csrf");
    store->values().insert("session_id", "sid");
    // Connected in the constructor, before a test can call connect, so that statuses holds the
    // sequence from its first change.
    QObject::connect(&socket, &NotificationWebSocketDataSource::statusChanged,
                     [this](WebSocketStatus s) { statuses.append(s); });
  }
};

// A backend on loopback, the data source configured for it and spies on its batches.
struct Live : Fixture {
  backend::LoopbackBackend server;
  // Hides Fixture::notifications: through a Live, f.notifications is this spy and not the
  // NotificationService.
  QSignalSpy notifications{&socket, &NotificationWebSocketDataSource::notificationsReceived};
  QSignalSpy announcements{&socket, &NotificationWebSocketDataSource::announcementsReceived};

  // Starts the backend and connects user "u1".
  bool open() {
    if (!server.start()) return false;
    // The address is known only once the server has started, and connect needs it, which fixes the
    // order of these steps.
    configure(server.baseUrl());
    test::await(socket.connect("u1"));
    return server.waitForPeers(1, 5000, kPath);
  }
};

// "create" is the method that gets a batch published; the test of malformed frames passes "update"
// to have one ignored.
Json batch(const char* type, Json payload, const char* method = "create") {
  return Json{{"type", type}, {"method", method}, {"payload", std::move(payload)}};
}

// A local port that refuses connections.
quint16 closedPort() {
  QTcpServer probe;
  // Port 0 lets the system pick a free port. Closing the probe leaves that port without a
  // listener, so a connection to it is refused.
  probe.listen(QHostAddress::LocalHost, 0);
  const quint16 port = probe.serverPort();
  probe.close();
  return port;
}

}  // namespace

// Qt Test calls this before each test function. notConfiguredFails depends on it, as it expects no
// base URL to be set.
void NotificationSocketTest::init() {
  AppConfig::resetForTesting();
}

void NotificationSocketTest::handshakeCarriesUserAndSessionHeaders() {
  backend::LoopbackBackend server;
  QVERIFY(server.start());
  configure(server.baseUrl());
  Fixture f;
  // Holds a space, "&", "=", "/" and a non-ASCII letter; unencoded, the "&" would split the id
  // into two query items.
  const QString user = QStringLiteral("user 7&x=1/ä");
  test::await(f.socket.connect(user));
  QCOMPARE(f.socket.status(), WebSocketStatus::connected);
  // connect reports disconnected first even on a fresh data source, then goes through connecting
  // to connected.
  QCOMPARE(f.statuses, (QList{WebSocketStatus::disconnected, WebSocketStatus::connecting, WebSocketStatus::connected}));
  // The subscribe frame may arrive after connect has returned; without this wait received.first()
  // could be called on an empty list.
  QVERIFY(server.waitForFrames(1, 5000, kPath));
  backend::SocketPeer* peer = server.lastPeer(kPath);
  QCOMPARE(peer->path, kPath);
  // The id travels percent-encoded and reads back whole as one "userId".
  QCOMPARE(peer->query.queryItems(QUrl::FullyDecoded),
           (QList<QPair<QString, QString>>{{QStringLiteral("userId"), user}}));
  QCOMPARE(peer->header("authorization"), QByteArray("Bearer tok"));
  QCOMPARE(peer->header("accesstoken"), QByteArray("tok"));
  QCOMPARE(peer->header("x-csrf-token"), QByteArray("csrf"));
  QCOMPARE(peer->header("sessionid"), QByteArray("sid"));
  QVERIFY(json::parse(peer->received.first().toUtf8()) ==
          (Json{{"type", "SUBSCRIBE"}, {"payload", {{"type", "auth"}}}}));
}

void NotificationSocketTest::sameUserKeepsSocketOtherUserReopens() {
  backend::LoopbackBackend server;
  QVERIFY(server.start());
  configure(server.baseUrl());
  Fixture f;
  f.store->values().clear();  // signed out: no session headers at all
  test::await(f.socket.connect("u1"));
  // Waiting for the subscribe frame gives a firm count of one to compare with after the second
  // connect.
  QVERIFY(server.waitForFrames(1, 5000, kPath));
  QVERIFY(server.lastPeer(kPath)->header("authorization").isEmpty());
  QVERIFY(server.lastPeer(kPath)->header("sessionid").isEmpty());
  test::await(f.socket.connect("u1"));
  // Gives an unwanted second connection or subscription time to reach the server before both are
  // counted.
  QTest::qWait(50);
  QCOMPARE(server.peers(kPath).size(), size_t(1));
  QCOMPARE(server.framesReceived(kPath), 1);

  test::await(f.socket.connect("u2"));
  QVERIFY(server.waitForPeers(2, 5000, kPath));
  QCOMPARE(server.lastPeer(kPath)->query.queryItemValue("userId"), QStringLiteral("u2"));
  // The server learns of the close with a delay, so the first peer is polled. It stays in the list
  // after closing, which is why front() still finds it.
  QVERIFY(test::waitUntil([&] { return !server.peers(kPath).front()->isOpen(); }));
  QCOMPARE(f.socket.status(), WebSocketStatus::connected);
  QCOMPARE(f.socket.userId(), QStringLiteral("u2"));
}

void NotificationSocketTest::pushedBatchesArePublished() {
  Live f;
  QVERIFY(f.open());
  auto& server = f.server;
  auto& notifications = f.notifications;
  auto& announcements = f.announcements;

  // One object, a number and a text: the batch is published whole, and the two elements that are
  // no notifications do not stop it.
  const Json items = Json::array({{{"id", "n1"}, {"userId", "u1"}, {"title", "Hi"}}, 3, "text"});
  server.push(kPath, batch("notifications", items));
  // Sent second on the same socket, so its arrival shows that the notifications batch has been
  // handled too. An empty array is still published.
  server.push(kPath, batch("announcements", Json::array()));
  QVERIFY(test::waitUntil([&] { return announcements.size() == 1; }));
  QCOMPARE(notifications.size(), 1);
  // Published as received, unparsed items included.
  QVERIFY(notifications.first().first().value<Json>() == items);
  QVERIFY(announcements.first().first().value<Json>() == Json::array());
}

void NotificationSocketTest::malformedFramesAreIgnored() {
  Live f;
  QVERIFY(f.open());
  auto& server = f.server;
  auto& notifications = f.notifications;
  auto& announcements = f.announcements;

  // A margin_call with a title would show on the desktop if one of the frames below got through,
  // so an empty shown list counts as evidence.
  const Json alert = Json::array({{{"id", "n1"}, {"type", "margin_call"}, {"title", "Margin"}}});
  // Each frame up to the marker is wrong in one way: the method "update", an object as payload, a
  // number as type, no method, text that is not JSON, and the type "tickets".
  server.push(kPath, batch("notifications", alert, "update"));
  server.push(kPath, batch("notifications", Json{{"id", "n1"}}));
  server.push(kPath, Json{{"type", 5}, {"method", "create"}, {"payload", alert}});
  server.push(kPath, Json{{"type", "notifications"}, {"payload", alert}});
  server.pushText(kPath, "not json");
  server.push(kPath, batch("tickets", alert));
  server.push(kPath, batch("announcements", Json::array({{{"id", "a1"}}})));  // the marker that all arrived
  QVERIFY(test::waitUntil([&] { return announcements.size() == 1; }));
  QCOMPARE(notifications.size(), 0);
  QVERIFY(f.shown->isEmpty());
  // Bad frames cost neither the status nor the connection.
  QCOMPARE(f.socket.status(), WebSocketStatus::connected);
  QVERIFY(server.lastPeer(kPath)->isOpen());
}

void NotificationSocketTest::desktopNotificationsOncePerKey() {
  Live f;
  QVERIFY(f.open());
  auto& server = f.server;
  auto& notifications = f.notifications;

  // The empty title falls back to "Trading alert", while the body is handed to the platform with
  // its markup untouched.
  const Json margin = {{"id", "n1"}, {"type", "margin_call"}, {"title", ""}, {"message", "<b>Level</b> 50%"}};
  const Json chatty = {{"id", "n2"}, {"type", "system"}, {"title", "Margin call"}};
  // Has no id, so its key is made of title and message: "Deposit:Arrived".
  const Json wallet = {{"type", "wallet"}, {"title", "Deposit"}, {"message", "Arrived"}};
  // Six items go out in two batches: margin three times, wallet twice and the denied chatty once.
  // Two desktop notifications remain.
  server.push(kPath, batch("notifications", Json::array({margin, chatty, wallet, margin})));
  server.push(kPath, batch("notifications", Json::array({margin, wallet})));
  // Both batches are published although the second holds only repeats; the check for seen keys
  // affects desktop notifications alone.
  QVERIFY(test::waitUntil([&] { return notifications.size() == 2; }));
  QVERIFY(test::waitUntil([&] { return f.shown->size() == 2; }));
  // Leaves time for a surplus notification to appear before the exact count is checked.
  QTest::qWait(20);
  QCOMPARE(f.shown->size(), 2);
  const auto& first = f.shown->at(0);
  QCOMPARE(first.id, NotificationService::kFirstNotificationId);
  QCOMPARE(first.title, QStringLiteral("Trading alert"));
  QCOMPARE(first.body, QStringLiteral("<b>Level</b> 50%"));
  QCOMPARE(first.details, NotificationService::detailsFor(NotificationPriority::MAX, NotificationCategory::TRADING));
  QCOMPARE(f.shown->at(1).title, QStringLiteral("Deposit"));
  QCOMPARE(f.shown->at(1).details,
           NotificationService::detailsFor(NotificationPriority::HIGH, NotificationCategory::WALLET));
}

void NotificationSocketTest::seenKeysAreLimited() {
  Live f;
  QVERIFY(f.open());
  auto& server = f.server;

  auto alert = [](int i) { return Json{{"id", "k" + std::to_string(i)}, {"type", "alert"}, {"title", "A"}}; };
  Json first200 = Json::array();
  // The keys are "k0" to "k199", in that order, so "k0" is the oldest.
  for (int i = 0; i < 200; ++i) first200.push_back(alert(i));
  server.push(kPath, batch("notifications", first200));
  QVERIFY(test::waitUntil([&] { return f.shown->size() == 200; }));
  // Still remembered: the full set holds 200 keys.
  server.push(kPath, batch("notifications", Json::array({alert(0), alert(200)})));
  // Only "k200" is new, hence 201. Meeting "k0" again did not renew its place: it is still the one
  // pushed out.
  QVERIFY(test::waitUntil([&] { return f.shown->size() == 201; }));
  // The 201st key pushed out the oldest one, which shows again; the others stay.
  server.push(kPath, batch("notifications", Json::array({alert(0), alert(5)})));
  // "k0" shows a second time, hence 202, while "k5" is still remembered and stays silent.
  QVERIFY(test::waitUntil([&] { return f.shown->size() == 202; }));
  QTest::qWait(20);
  QCOMPARE(f.shown->size(), 202);
}

void NotificationSocketTest::droppedSocketReconnectsAfterThreeSeconds() {
  Live f;
  QVERIFY(f.open());
  auto& server = f.server;

  // Ends the connection from the server's side, which arms the reconnect timer; a disconnect by
  // the caller does not.
  server.dropSockets(kPath);
  // Qt reports a server that goes away as an error, a clean close as an end.
  QVERIFY(test::waitUntil([&] { return f.socket.reconnectPending(); }));
  QVERIFY(f.socket.status() == WebSocketStatus::error || f.socket.status() == WebSocketStatus::disconnected);
  // One millisecond short of the 3000 ms delay. The wait gives a premature attempt time to reach
  // the server; the dropped peer still counts, so the size stays 1.
  f.clock.advance(2999);
  QTest::qWait(50);
  QCOMPARE(server.peers(kPath).size(), size_t(1));
  // Drops the changes made by the first connection and its loss, so that the comparison below
  // covers the reconnect alone.
  f.statuses.clear();
  f.clock.advance(1);
  QVERIFY(server.waitForPeers(2, 5000, kPath));
  QVERIFY(test::waitUntil([&] { return f.socket.status() == WebSocketStatus::connected; }));
  QCOMPARE(f.statuses, (QList{WebSocketStatus::reconnecting, WebSocketStatus::disconnected, WebSocketStatus::connecting,
                              WebSocketStatus::connected}));
  // A successful connection sets the count back, so a later loss has all its attempts again.
  QCOMPARE(f.socket.reconnectAttempts(), 0);
  QCOMPARE(server.lastPeer(kPath)->header("authorization"), QByteArray("Bearer tok"));
  QCOMPARE(server.lastPeer(kPath)->query.queryItemValue("userId"), QStringLiteral("u1"));
  // received belongs to a single peer, so one frame here means that the new connection subscribed
  // again.
  QVERIFY(test::waitUntil([&] { return server.lastPeer(kPath)->received.size() == 1; }));
}

void NotificationSocketTest::unreachableBackendGivesUpAfterFiveAttempts() {
  // The port has no listener, so attempts fail quickly with an error instead of waiting for a
  // timeout.
  configure(QStringLiteral("http://127.0.0.1:%1").arg(closedPort()));
  Fixture f;
  test::await(f.socket.connect("u1"));
  // A refused connection does not make connect throw; it ends in the error status with a retry
  // pending.
  QCOMPARE(f.socket.status(), WebSocketStatus::error);
  for (int attempt = 1; attempt <= 5; ++attempt) {
    QVERIFY(f.socket.reconnectPending());
    f.statuses.clear();
    // Advancing by the full delay fires the retry. The count rises at once, while the failure
    // needs the event loop and is waited for.
    f.clock.advance(NotificationWebSocketDataSourceImpl::kReconnectDelayMs);
    QCOMPARE(f.socket.reconnectAttempts(), attempt);
    QVERIFY(test::waitUntil([&] { return f.socket.status() == WebSocketStatus::error; }));
    QCOMPARE(f.statuses, (QList{WebSocketStatus::reconnecting, WebSocketStatus::disconnected,
                                WebSocketStatus::connecting, WebSocketStatus::error}));
  }
  // The first connect and five retries have failed, and the fifth failure arms no further timer.
  QVERIFY(!f.socket.reconnectPending());
  QCOMPARE(f.clock.activeTimers(), 0);

  // The next connect from outside starts afresh.
  test::await(f.socket.connect("u1"));
  // A connect by the caller resets the count from 5 to 0 and, on failing, arms a retry again.
  QCOMPARE(f.socket.reconnectAttempts(), 0);
  QCOMPARE(f.socket.status(), WebSocketStatus::error);
  QVERIFY(f.socket.reconnectPending());
}

void NotificationSocketTest::disconnectClosesAndStopsReconnecting() {
  Live f;
  QVERIFY(f.open());
  auto& server = f.server;
  auto& notifications = f.notifications;
  test::await(f.socket.disconnect());
  QCOMPARE(f.socket.status(), WebSocketStatus::disconnected);
  QVERIFY(test::waitUntil([&] { return !server.lastPeer(kPath)->isOpen(); }));
  QVERIFY(!f.socket.reconnectPending());
  // Well past the 3000 ms delay, so a timer left armed would have fired and opened a second peer.
  f.clock.advance(10'000);
  QTest::qWait(50);
  QCOMPARE(server.peers(kPath).size(), size_t(1));
  // The user id outlives the disconnect.
  QCOMPARE(f.socket.userId(), QStringLiteral("u1"));

  // A disconnect while the handshake is under way: the attempt ends without
  // connecting, subscribing or retrying.
  auto pending = f.socket.connect("u1");
  // QCoro tasks start when they are called, so the handshake has begun before disconnect runs. The
  // pending task is awaited only afterwards and has to finish without throwing.
  test::await(f.socket.disconnect());
  test::await(std::move(pending));
  QTest::qWait(50);
  QCOMPARE(f.socket.status(), WebSocketStatus::disconnected);
  QVERIFY(!f.socket.reconnectPending());
  // The one frame is the subscription of the first connection; the interrupted attempt sent none.
  QCOMPARE(server.framesReceived(kPath), 1);

  // After dispose nothing is published.
  test::await(f.socket.connect("u1"));
  QVERIFY(server.waitForPeers(server.peers(kPath).size() >= 2 ? 2 : 2, 5000, kPath));
  f.socket.dispose();
  QCOMPARE(f.socket.status(), WebSocketStatus::disconnected);
  // An alert with a title would be published if the data source were still listening.
  server.push(kPath, batch("notifications", Json::array({{{"id", "x"}, {"type", "alert"}, {"title", "A"}}})));
  QTest::qWait(50);
  QCOMPARE(notifications.size(), 0);
}

void NotificationSocketTest::notConfiguredFails() {
  Fixture f;
  // init left AppConfig empty and no test server is configured, so connect throws instead of
  // ending in the error status.
  QVERIFY_THROWS_EXCEPTION(PlainException, test::await(f.socket.connect("u1")));
  // The status had already changed when the exception was thrown and stays as it was then; no
  // retry is armed.
  QCOMPARE(f.socket.status(), WebSocketStatus::connecting);
  QVERIFY(!f.socket.reconnectPending());
}

void NotificationSocketTest::registryBuildsOnePerLookup() {
  ServiceRegistry r;
  r.registerEagerSingleton<SecureStore>([] { return std::make_shared<InMemorySecureStore>(); });
  registerNotificationDataSources(r);
  QCOMPARE(r.lifetimeOf(typeid(NotificationWebSocketDataSource)), ServiceRegistry::Lifetime::factory);
  auto a = r.get<NotificationWebSocketDataSource>();
  auto b = r.get<NotificationWebSocketDataSource>();
  // Each holder gets its own data source, so connecting or disposing one leaves the other's socket
  // and user alone.
  QVERIFY(a && b && a != b);
  // Building one opens no connection; that takes a call to connect.
  QCOMPARE(a->status(), WebSocketStatus::disconnected);
}
