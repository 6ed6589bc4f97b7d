/*
 * Tests a live feed of notifications and announcements that follows the current profile: a profile
 * opens a socket, and its absence closes the socket and empties the lists. The fixture runs the
 * profile layers and the socket source against a loopback server, and records the feed's signals
 * in one list so that their order can be compared. A typical test builds the feed, signs in,
 * pushes frames and waits, because results arrive through the event loop.
 */
#include "features/notification/global_notification_service_test.h"

#include <QTest>

#include "core/config/app_config.h"
#include "core/services/notification_service.h"
#include "features/notification/data/datasources/notification_websocket_data_source_impl.h"
#include "features/notification/notification_registrations.h"
#include "features/notification/presentation/global_notification_service.h"
#include "features/profile/profile_fixtures.h"
#include "features/profile/profile_stack.h"
#include "injection/service_registry.h"
#include "support/recording_notification_platform.h"
#include "support/test_support.h"

using namespace qv;
using backend::Reply;

namespace {

const QString kSocketPath = QStringLiteral("/api/user");

Json feedBatch(const char* type, Json payload) {
  return Json{{"type", type}, {"method", "create"}, {"payload", std::move(payload)}};
}

// Unread unless told otherwise, so a default record adds one to the unread count.
Json notification(const std::string& id, bool read = false) {
  return Json{{"id", id}, {"userId", "u1"}, {"title", "T " + id}, {"type", "system"}, {"read", read}};
}

Json announcement(const std::string& id) {
  return Json{{"id", id}, {"type", "EVENT"}, {"title", "A " + id}, {"message", "m"}, {"status", true}};
}

// The profile layers over a loopback backend, and the feed on a notification
// socket of its own, recording what the feed publishes, in order, as
// "N:<ids>", "A:<ids>" and "U:<count>".
struct FeedStack {
  // Declaration order matters: desktop is built from shown, and socket from profile and desktop,
  // so each must follow what it uses.
  test::ProfileStack profile;
  std::shared_ptr<QList<test::ShownNotification>> shown = std::make_shared<QList<test::ShownNotification>>();
  NotificationService desktop{std::make_unique<test::RecordingNotificationPlatform>(shown)};
  std::shared_ptr<NotificationWebSocketDataSourceImpl> socket =
      std::make_shared<NotificationWebSocketDataSourceImpl>(profile.backend.secure, desktop, profile.backend.clock);
  // Null until build() runs, so a test can load a profile first, or skip build() and take its
  // feeds from a registry.
  std::unique_ptr<GlobalNotificationService> feed;
  QStringList published;

  FeedStack() { profile.backend.server.on("GET", test::kProfilePath, Reply::json(fixtures::profileJson())); }

  backend::LoopbackBackend& server() { return profile.backend.server; }

  // The signals are connected after the constructor returns, so anything emitted inside it goes
  // unrecorded. The lambdas hold this, so the fixture must not be copied or moved afterwards.
  void build() {
    feed = std::make_unique<GlobalNotificationService>(socket, profile.service);
    QObject::connect(feed.get(), &GlobalNotificationService::notificationsStream,
                     [this](const QList<NotificationEntity>& list) {
                       QStringList ids;
                       for (const auto& n : list) ids << n.id;
                       published << "N:" + ids.join(',');
                     });
    QObject::connect(feed.get(), &GlobalNotificationService::announcementsStream,
                     [this](const QList<AnnouncementEntity>& list) {
                       QStringList ids;
                       for (const auto& a : list) ids << a.id;
                       published << "A:" + ids.join(',');
                     });
    QObject::connect(feed.get(), &GlobalNotificationService::unreadCountStream,
                     [this](int count) { published << "U:" + QString::number(count); });
  }

  // Loads the profile "u1" and waits until the feed follows its socket.
  bool signIn() {
    profile.run(ProfileLoadRequested{});
    // The server may see the connection before the client has finished opening it, so both ends
    // are awaited before a test pushes anything.
    return server().waitForPeers(1, 5000, kSocketPath) && test::waitUntil([&] { return feed->isListening(); });
  }

  // Pushes a notification frame and then an announcement marker, and waits for
  // the marker, so everything pushed before it has been handled. The marker
  // replaces the announcement list.
  void pushAndSettle(const Json& frame) {
    server().push(kSocketPath, frame);
    const int before = int(published.size());
    server().push(kSocketPath, feedBatch("announcements", Json::array({announcement("marker")})));
    // Growth alone could come from the frame itself, so the last entry must also be the marker.
    QVERIFY(test::waitUntil([&] { return published.size() > before && published.last() == "A:marker"; }));
    // Leaves only what the frame itself published for the test to compare; the feed still holds
    // the marker announcement.
    published.removeLast();
  }
};

// The range is half-open: ids("o", 0, 3) gives "o0,o1,o2", the form used in the recorded entries.
QString ids(const char* prefix, int from, int to) {
  QStringList list;
  for (int i = from; i < to; ++i) list << prefix + QString::number(i);
  return list.join(',');
}

}  // namespace

void GlobalNotificationServiceTest::init() {
  AppConfig::resetForTesting();
}

void GlobalNotificationServiceTest::publishedProfileOpensUserSocket() {
  FeedStack s;
  s.build();
  QVERIFY(s.server().peers(kSocketPath).empty());
  QVERIFY(s.signIn());
  backend::SocketPeer* peer = s.server().lastPeer(kSocketPath);
  QCOMPARE(peer->path, kSocketPath);
  QCOMPARE(peer->query.queryItemValue("userId"), QStringLiteral("u1"));
  // The same session headers the HTTP client sends.
  QCOMPARE(peer->header("authorization"), QByteArray("Bearer t"));
  QCOMPARE(peer->header("accesstoken"), QByteArray("t"));
  QCOMPARE(s.socket->status(), WebSocketStatus::connected);

  // The same profile again keeps the one socket.
  s.profile.run(ProfileRefreshRequested{});
  // There is no event to await when nothing should happen, so a short pause gives an unwanted
  // second socket time to appear.
  QTest::qWait(50);
  QCOMPARE(s.server().peers(kSocketPath).size(), size_t(1));
  QVERIFY(s.published.isEmpty());
}

// The profile is loaded before the feed exists, so the constructor must pick up the current one
// itself; no further profile event follows to open the socket.
void GlobalNotificationServiceTest::currentProfileConnectsAtConstruction() {
  FeedStack s;
  s.profile.run(ProfileLoadRequested{});
  QVERIFY(s.profile.service->currentProfile());
  s.build();
  QVERIFY(s.server().waitForPeers(1, 5000, kSocketPath));
  QVERIFY(test::waitUntil([&] { return s.feed->isListening(); }));
  QCOMPARE(s.server().lastPeer(kSocketPath)->query.queryItemValue("userId"), QStringLiteral("u1"));
}

void GlobalNotificationServiceTest::feedKeepsNewestHundred() {
  FeedStack s;
  s.build();
  QVERIFY(s.signIn());
  Json old = Json::array();
  // Every fifth record is read: o0, o5 and so on to o90, 19 of 95, which leaves 76 unread.
  for (int i = 0; i < 95; ++i) old.push_back(notification("o" + std::to_string(i), i % 5 == 0));
  s.pushAndSettle(feedBatch("notifications", old));
  QCOMPARE(s.published, QStringList({"U:76", "N:" + ids("o", 0, 95)}));
  s.published.clear();

  Json fresh = Json::array();
  for (int i = 0; i < 10; ++i) fresh.push_back(notification("n" + std::to_string(i)));
  // This entry and the next have no usable id; they are skipped and take no place among the
  // hundred.
  fresh.push_back("not a record");
  fresh.push_back(Json{{"title", "no id"}});
  s.pushAndSettle(feedBatch("notifications", fresh));
  // The new ten in batch order, then the 90 newest of the old ones; the unread
  // count covers what is kept (o90..o94 are gone, o90 was read).
  QCOMPARE(s.published, QStringList({"U:82", "N:" + ids("n", 0, 10) + "," + ids("o", 0, 90)}));
  QCOMPARE(s.feed->notifications().size(), GlobalNotificationService::kMaxNotifications);
  // Of o0 to o89, 18 are read and 72 unread; the ten new ones are all unread, which makes 82.
  QCOMPARE(s.feed->unreadCount(), 82);
}

void GlobalNotificationServiceTest::batchWithNothingReadablePublishesNothing() {
  FeedStack s;
  s.build();
  QVERIFY(s.signIn());
  s.pushAndSettle(feedBatch("notifications", Json::array({notification("n1")})));
  s.published.clear();

  // An id must be a string, so the record with the number 5 is unreadable too. Neither this batch
  // nor the empty one may clear the list, so n1 stays.
  s.pushAndSettle(feedBatch("notifications", Json::array({Json{{"title", "no id"}}, 3, "text", Json{{"id", 5}}})));
  s.pushAndSettle(feedBatch("notifications", Json::array()));
  QVERIFY(s.published.isEmpty());
  QCOMPARE(s.feed->unreadCount(), 1);
  QCOMPARE(s.feed->notifications().size(), 1);
}

// Unlike notifications, which are added to the list, an announcement batch is the whole list: an
// empty one clears it and is published as "A:". The frames are pushed directly, because the marker
// from pushAndSettle would replace the list under test.
void GlobalNotificationServiceTest::announcementBatchReplacesList() {
  FeedStack s;
  s.build();
  QVERIFY(s.signIn());
  s.server().push(kSocketPath, feedBatch("announcements", Json::array({announcement("a1"), 7, announcement("a2")})));
  QVERIFY(test::waitUntil([&] { return !s.published.isEmpty(); }));
  QCOMPARE(s.published, QStringList({"A:a1,a2"}));
  // Each list handed out is a copy: later changes leave it alone.
  const QList<AnnouncementEntity> earlier = s.feed->announcements();
  s.published.clear();

  s.server().push(kSocketPath, feedBatch("announcements", Json::array()));
  QVERIFY(test::waitUntil([&] { return !s.published.isEmpty(); }));
  QCOMPARE(s.published, QStringList({"A:"}));
  QVERIFY(s.feed->announcements().isEmpty());
  QCOMPARE(earlier.size(), 2);
}

void GlobalNotificationServiceTest::signOutClosesSocketAndEmptiesFeed() {
  FeedStack s;
  s.build();
  QVERIFY(s.signIn());
  s.pushAndSettle(feedBatch("notifications", Json::array({notification("n1"), notification("n2", true)})));
  QCOMPARE(s.feed->announcements().size(), 1);  // the marker
  QCOMPARE(s.feed->unreadCount(), 1);
  s.published.clear();

  s.profile.service->reset();
  QVERIFY(test::waitUntil([&] { return s.published.size() == 3; }));
  QCOMPARE(s.published, QStringList({"N:", "A:", "U:0"}));
  // The server learns of the close separately from the feed's signals, so it needs its own wait.
  QVERIFY(test::waitUntil([&] { return !s.server().lastPeer(kSocketPath)->isOpen(); }));
  QCOMPARE(s.socket->status(), WebSocketStatus::disconnected);
  QVERIFY(!s.feed->isListening());
  QVERIFY(s.feed->notifications().isEmpty());
  QVERIFY(s.feed->announcements().isEmpty());
  QCOMPARE(s.feed->unreadCount(), 0);

  // A second absence empties an empty feed and publishes the same again; the
  // socket stays closed.
  s.profile.service->clearCache();
  QVERIFY(test::waitUntil([&] { return s.published.size() == 6; }));
  QCOMPARE(s.published.mid(3), QStringList({"N:", "A:", "U:0"}));
  // Moves the clock on by twice the reconnect delay, so a reconnect left pending by the sign-out
  // would be due and show up as a second peer.
  s.profile.backend.clock.advance(NotificationWebSocketDataSourceImpl::kReconnectDelayMs * 2);
  QTest::qWait(50);
  QCOMPARE(s.server().peers(kSocketPath).size(), size_t(1));

  // Signing in again reopens it.
  s.profile.run(ProfileLoadRequested{});
  // Closed peers stay in the server's list, so the reopened socket counts as the second one.
  QVERIFY(s.server().waitForPeers(2, 5000, kSocketPath));
}

void GlobalNotificationServiceTest::disposeStopsFollowing() {
  FeedStack s;
  s.build();
  QVERIFY(s.signIn());
  // From here the feed must ignore both frames and profile changes: the reset would otherwise add
  // three empty entries, and the load a second socket.
  s.feed->dispose();
  QVERIFY(s.feed->isDisposed());
  QVERIFY(test::waitUntil([&] { return !s.server().lastPeer(kSocketPath)->isOpen(); }));
  s.server().push(kSocketPath, feedBatch("notifications", Json::array({notification("n1")})));
  s.profile.service->reset();
  s.profile.run(ProfileLoadRequested{});
  QTest::qWait(50);
  QVERIFY(s.published.isEmpty());
  QCOMPARE(s.server().peers(kSocketPath).size(), size_t(1));
}

// The fixture's build() is not called, so sockets can come only from feeds made by the registry.
// The locals first and second keep both feeds readable after the registry has let them go.
void GlobalNotificationServiceTest::registryReplacesAndDisposesFeed() {
  FeedStack s;
  ServiceRegistry r;
  // The lambdas refer to s, which is declared before r and therefore outlives it.
  r.registerEagerSingleton<SecureStore>([&] { return s.profile.backend.secure; });
  r.registerLazySingleton<ProfileService>([&] { return s.profile.service; });
  registerNotificationDataSources(r);
  registerGlobalNotificationService(r);
  auto first = r.get<GlobalNotificationService>();
  QVERIFY(!first->isDisposed());

  // This registration replaces the earlier one, and the replaced feed must be disposed, or two
  // feeds would each open a socket for the same user.
  registerNotificationFeature(r);
  auto second = r.get<GlobalNotificationService>();
  QVERIFY(second != first);
  QVERIFY(first->isDisposed());
  QVERIFY(!second->isDisposed());
  QCOMPARE(r.lifetimeOf(typeid(GlobalNotificationService)), ServiceRegistry::Lifetime::eagerSingleton);

  // Only the replacement opens a socket when a profile is published.
  s.profile.run(ProfileLoadRequested{});
  QVERIFY(s.server().waitForPeers(1, 5000, kSocketPath));
  QVERIFY(test::waitUntil([&] { return second->isListening(); }));
  QTest::qWait(50);
  QCOMPARE(s.server().peers(kSocketPath).size(), size_t(1));
  QVERIFY(!first->isListening());

  // Unregistering disposes the replacement in turn.
  r.unregister<GlobalNotificationService>();
  QVERIFY(second->isDisposed());
  QVERIFY(test::waitUntil([&] { return !s.server().lastPeer(kSocketPath)->isOpen(); }));
}
