/*
 * Drives the notification list from HTTP answer to shown state, with the repository, use cases and
 * bloc running over a loopback server. Apart from the registry test, each test builds its own
 * stack, sets the server's replies, and compares results as short text. The two answer tables
 * check the repository's result directly; the others feed events to the bloc and compare the
 * states a recorder collected. Events that wait on time need the backend's manual clock, so those
 * tests call add() and advance the clock themselves instead of using run().
 */
#include "features/notification/notification_list_test.h"

#include <QTest>

#include "core/errors/exceptions.h"
#include "core/network/api_client.h"
#include "features/auth/backend_fixture.h"
#include "features/notification/data/datasources/notification_remote_data_source.h"
#include "features/notification/data/datasources/notification_websocket_data_source_impl.h"
#include "features/notification/data/repositories/notification_repository_impl.h"
#include "features/notification/notification_registrations.h"
#include "features/notification/presentation/notification_bloc.h"
#include "injection/service_registry.h"
#include "support/state_recorder.h"

using namespace qv;
using backend::Reply;

namespace {

const QString kListPath = QStringLiteral("/api/user/notification");
const QString kMarkAllPath = QStringLiteral("/api/user/notification/mark-all-read");

// The dates are fixed, so nothing shown depends on the time of the run. Items are unread unless
// asked otherwise, which is why most expected texts carry stars.
Json listedNotification(const std::string& id, bool read = false) {
  return Json{{"id", id},
              {"userId", "u1"},
              {"title", "T " + id},
              {"type", "alert"},
              {"read", read},
              {"createdAt", "2024-03-01T10:00:00Z"},
              {"updatedAt", "2024-03-01T10:00:00Z"}};
}

// The total is given apart from the ids, so a test can tell the server's figure from the length of
// the list: two ids with a total of 7 must show 7.
Json listAnswer(std::initializer_list<const char*> ids, qint64 total) {
  Json items = Json::array();
  for (const char* id : ids) items.push_back(listedNotification(id));
  return Json{{"notifications", items}, {"stats", Json{{"total", total}, {"unread", total}}}};
}

// "n1* n2": ids in order, unread ones starred.
QString notificationIds(const QList<NotificationEntity>& list) {
  QStringList out;
  for (const auto& n : list) out << n.id + (n.read ? "" : "*");
  return out.join(' ');
}

// Puts the parts shared by the loaded, error and action states into one line, for example "n1*
// n2*; total 2; ann a3; off". The announcement part is left out when there are none, and an empty
// list gives a text starting with "; total". The unread figure is not in the text, so comparing it
// does not check that figure.
QString listDetail(const QList<NotificationEntity>& list, const QList<AnnouncementEntity>& announcements,
                   const NotificationStats& stats, bool connected) {
  QString text = notificationIds(list) + "; total " + QString::number(stats.total);
  if (!announcements.isEmpty()) {
    QStringList ids;
    for (const auto& a : announcements) ids << a.id;
    text += "; ann " + ids.join(' ');
  }
  return text + (connected ? "; on" : "; off");
}

// Gives the recorder one line for each state. A state not matched by a branch reads as "Initial",
// so a new alternative in the variant needs its own branch here or the expected texts become
// misleading.
QString describeNotificationState(const NotificationState& s) {
  if (const auto* l = std::get_if<NotificationLoaded>(&s)) {
    // Both values go in with one arg() call, so a percent sign followed by a digit inside the list
    // text is not taken for another placeholder.
    return QStringLiteral("Loaded%1(%2)")
        .arg(l->isRefreshing ? " refreshing" : "",
             listDetail(l->notifications, l->announcements, l->stats, l->isConnected));
  }
  if (const auto* e = std::get_if<NotificationError>(&s)) {
    return "Error(" + e->message + " | " + listDetail(e->notifications, e->announcements, e->stats, e->isConnected) +
           ")";
  }
  if (const auto* p = std::get_if<NotificationActionInProgress>(&s)) {
    return "InProgress(" + p->message + " | " +
           listDetail(p->notifications, p->announcements, p->stats, p->isConnected) + ")";
  }
  if (const auto* d = std::get_if<NotificationActionSuccess>(&s)) {
    return "Success(" + d->message + " | " + listDetail(d->notifications, d->announcements, d->stats, d->isConnected) +
           ")";
  }
  return std::holds_alternative<NotificationLoading>(s) ? QStringLiteral("Loading") : QStringLiteral("Initial");
}

// Kinds outside the three named ones become "Other", which no row of the tables expects, so such a
// failure shows up as a mismatch.
QString failureKind(const Failure& f) {
  switch (f.kind()) {
    case Failure::Kind::Server:
      return "Server";
    case Failure::Kind::Network:
      return "Network";
    case Failure::Kind::Unknown:
      return "Unknown";
    default:
      return "Other";
  }
}

// The list's layers over a loopback backend; the state holder's waits run on the
// backend's manual clock.
struct NotificationListStack {
  // Member order matters: the initializers below use backend, and members are destroyed in
  // reverse, so the recorder goes before the bloc it was given and the backend goes last.
  test::BackendFixture backend;
  // The repository gets this same object, so a test can read the connection status that the layers
  // above work with.
  std::shared_ptr<NotificationWebSocketDataSourceImpl> socket =
      std::make_shared<NotificationWebSocketDataSourceImpl>(backend.secure);
  std::shared_ptr<NotificationRepositoryImpl> repository = std::make_shared<NotificationRepositoryImpl>(
      std::make_shared<NotificationRemoteDataSourceImpl>(backend.api), socket);
  // The bloc and its use cases share one repository, and the bloc takes the backend's clock, so
  // its waits end only when a test advances that clock.
  std::shared_ptr<NotificationBloc> bloc =
      makeStateHolder<NotificationBloc>(repository, std::make_shared<GetNotificationsUseCase>(repository),
                                        std::make_shared<MarkNotificationReadUseCase>(repository),
                                        std::make_shared<MarkAllNotificationsReadUseCase>(repository),
                                        std::make_shared<DeleteNotificationUseCase>(repository),
                                        std::make_shared<ConnectWebSocketUseCase>(repository), backend.clock);
  test::StateRecorder<NotificationBloc> recorder{*bloc, describeNotificationState};

  // The token must be stored before the first request, since the tests expect it in the request
  // headers. The cast is unchecked at run time and relies on the fixture's store being the
  // in-memory one.
  NotificationListStack() { static_cast<InMemorySecureStore&>(*backend.secure).values().insert("access_token", "tok"); }
  // The body runs before the members are destroyed, so open requests and running handlers get to
  // finish while the bloc, repository and server still exist.
  ~NotificationListStack() {
    test::waitUntil([this] { return backend.api->requestsInFlight() == 0 && bloc->runningHandlers() == 0; });
  }

  // Returns the states recorded since the last take(), once the bloc is idle. An event that waits
  // on the manual clock does not belong here, as nothing in this method advances it.
  QStringList run(NotificationEvent event) {
    bloc->add(std::move(event));
    recorder.waitIdle();
    return recorder.take();
  }
  // Loads `answer` as the held list.
  void loadList(const Json& answer) {
    // A reply set with on() stays in place for later requests, as the refresh after deleting all
    // shows. One given with enqueue() is served ahead of it, as the 503 in the status test shows.
    backend.server.on("GET", kListPath, Reply::json(answer));
    // The returned states are dropped on purpose: run() has emptied the recorder, so the caller's
    // next check sees only what its own event caused.
    run(NotificationLoadRequested{});
  }
};

}  // namespace

// The outcome is the list text without its connection part when the call succeeds, and "Kind:
// message" when it fails.
void NotificationListTest::listAnswers_data() {
  QTest::addColumn<Reply>("reply");
  QTest::addColumn<QString>("outcome");

  QTest::newRow("list and figures") << Reply::json(listAnswer({"n1", "n2"}, 7)) << "n1* n2*; total 7";
  // Here the one item is read, so its id has no star.
  QTest::newRow("no stats gives zero figures")
      << Reply::json(Json{{"notifications", Json::array({listedNotification("n1", true)})}}) << "n1; total 0";
  // Null counts as missing for both the list and the figures, so the call succeeds with nothing in
  // it.
  QTest::newRow("null notifications") << Reply::json(Json{{"notifications", nullptr}, {"stats", nullptr}})
                                      << "; total 0";
  QTest::newRow("empty object") << Reply::json(Json::object()) << "; total 0";
  // One bad element fails the whole answer; the readable n1 is not returned alone.
  QTest::newRow("a non-object element") << Reply::json(
                                               Json{{"notifications", Json::array({listedNotification("n1"), "n2"})}})
                                        << "Unknown: Expected a JSON object";
  QTest::newRow("an element without id") << Reply::json(Json{{"notifications", Json::array({Json{{"userId", "u"}}})}})
                                         << R"(Unknown: Unexpected value type for "id")";
  QTest::newRow("notifications as an object")
      << Reply::json(Json{{"notifications", Json::object()}}) << R"(Unknown: "notifications" is not a list)";
  // Figures must be JSON integers. 3.0 is refused although its value is whole.
  QTest::newRow("real total") << Reply::json(Json{{"stats", Json{{"total", 3.0}}}})
                              << R"(Unknown: Unexpected value type for "total")";
  QTest::newRow("list answer not an object")
      << Reply::json(Json::array()) << "Unknown: Notification list is not a JSON object";
  // Only status 200 is taken as a list. Other successful codes fail, even the 201 below whose body
  // is a valid list.
  QTest::newRow("204") << Reply::empty(204) << "Unknown: Failed to fetch notifications: 204";
  QTest::newRow("201 with a list") << Reply::json(listAnswer({"n1"}, 1), 201)
                                   << "Unknown: Failed to fetch notifications: 201";
  // A message in a 500 body reaches the user as it is; the 503 row, with an empty object, falls
  // back to a general text.
  QTest::newRow("500 with a message") << Reply::json(Json{{"message", "Database down"}}, 500)
                                      << "Server: Database down";
  QTest::newRow("503") << Reply::json(Json::object(), 503) << "Server: Server error occurred";
  QTest::newRow("401") << Reply::json(Json::object(), 401) << "Unknown: Unauthorized access";
  QTest::newRow("404") << Reply::json(Json::object(), 404) << "Unknown: Resource not found";
  QTest::newRow("dropped connection") << Reply::dropConnection()
                                      << "Network: Cannot reach Quovana Dezivoz. Check your connection and try again.";
}

void NotificationListTest::listAnswers() {
  QFETCH(Reply, reply);
  QFETCH(QString, outcome);
  NotificationListStack stack;
  stack.backend.server.on("GET", kListPath, reply);
  const auto result = test::await(stack.repository->getNotifications());
  // listDetail() is called as not connected, so its text ends in "; off". Cutting those five
  // characters turns "n1* n2*; total 7; off" into "n1* n2*; total 7".
  const QString got = result ? listDetail(result->notifications, {}, result->stats, false).chopped(5)
                             : failureKind(result.error()) + ": " + result.error().message();
  QCOMPARE(got, outcome);
  const auto sent = stack.backend.server.requestsTo(kListPath);
  // Qt's HTTP layer sends a GET again once when the connection drops unanswered.
  QCOMPARE(sent.size(), QTest::currentDataTag() == QByteArray("dropped connection") ? 2 : 1);
  QCOMPARE(sent[0].method, QByteArray("GET"));
  // The list is asked for without paging or filter parameters.
  QVERIFY(sent[0].query.isEmpty());
  QCOMPARE(sent[0].header("authorization"), QByteArray("Bearer tok"));
}

// As with the list, 200 is the only success. Its body is not needed, so an empty one passes, while
// 204 is a failure.
void NotificationListTest::markAllReadAnswers_data() {
  QTest::addColumn<Reply>("reply");
  QTest::addColumn<QString>("outcome");
  QTest::newRow("200") << Reply::json(Json{{"success", true}}) << "done";
  QTest::newRow("200 without a body") << Reply::empty(200) << "done";
  QTest::newRow("204") << Reply::empty(204) << "Unknown: Failed to mark all notifications as read: 204";
  QTest::newRow("500") << Reply::json(Json{{"message", "Database down"}}, 500) << "Server: Database down";
  QTest::newRow("400") << Reply::json(Json::object(), 400) << "Unknown: Bad request";
}

void NotificationListTest::markAllReadAnswers() {
  QFETCH(Reply, reply);
  QFETCH(QString, outcome);
  NotificationListStack stack;
  stack.backend.server.on("POST", kMarkAllPath, reply);
  const auto result = test::await(stack.repository->markAllNotificationsAsRead());
  QCOMPARE(result ? QStringLiteral("done") : failureKind(result.error()) + ": " + result.error().message(), outcome);
  const auto sent = stack.backend.server.requestsTo(kMarkAllPath);
  // QCOMPARE leaves the test when it fails, so sent[0] below is read only if one request is there.
  QCOMPARE(sent.size(), 1);
  QCOMPARE(sent[0].method, QByteArray("POST"));
  QVERIFY(sent[0].body.isEmpty());
  // The stored token is looked for under another header name than in the list test, and without
  // the "Bearer" prefix.
  QCOMPARE(sent[0].header("accesstoken"), QByteArray("tok"));
}

void NotificationListTest::loadShowsListOrError() {
  NotificationListStack stack;
  stack.backend.server.enqueue("GET", kListPath, Reply::json(listAnswer({"n1", "n2"}, 2)));
  QCOMPARE(stack.run(NotificationLoadInitial{}), QStringList({"Loading", "Loaded(n1* n2*; total 2; off)"}));
  // A failed load shows the error with the list held so far.
  stack.backend.server.enqueue("GET", kListPath, Reply::json(Json{{"message", "Database down"}}, 500));
  // Loading is emitted although a list is already held. The error state then carries that list and
  // its total, so a failed load loses nothing on screen.
  QCOMPARE(stack.run(NotificationLoadRequested{}),
           QStringList({"Loading", "Error(Database down | n1* n2*; total 2; off)"}));
}

void NotificationListTest::refreshKeepsListWhileLoading() {
  NotificationListStack stack;
  stack.loadList(listAnswer({"n1"}, 1));
  // Setting the path again replaces the answer loadList() left there, so the refresh gets two
  // items.
  stack.backend.server.on("GET", kListPath, Reply::json(listAnswer({"n2", "n1"}, 2)));
  // Unlike a load, a refresh emits no Loading state: the old list and total stay up, marked as
  // refreshing, until the answer replaces them.
  QCOMPARE(stack.run(NotificationRefresh{}),
           QStringList({"Loaded refreshing(n1*; total 1; off)", "Loaded(n2* n1*; total 2; off)"}));
}

// An empty states column means the batch must not cause any new state.
void NotificationListTest::pushedBatchesMergeNewFirst_data() {
  QTest::addColumn<Json>("batch");
  QTest::addColumn<QStringList>("states");
  // n9 is new and goes to the front; n1 is already held and is not added twice. The total stays 2,
  // because a push leaves the loaded figures alone.
  QTest::newRow("one new, one known") << Json::array({listedNotification("n9"), listedNotification("n1")})
                                      << QStringList{"Loaded(n9* n1* n2*; total 2; off)"};
  QTest::newRow("two new keep their order") << Json::array({listedNotification("a"), listedNotification("b")})
                                            << QStringList{"Loaded(a* b* n1* n2*; total 2; off)"};
  // The pushed n2 is read while the held one is not. A batch of known ids emits nothing, so that
  // difference does not show.
  QTest::newRow("all known") << Json::array({listedNotification("n2", true), listedNotification("n1")})
                             << QStringList{};
  QTest::newRow("empty batch") << Json::array() << QStringList{};
  // A batch is taken whole or not at all: n9 is readable, yet it is dropped along with its bad
  // neighbour.
  QTest::newRow("one item not an object") << Json::array({listedNotification("n9"), 5}) << QStringList{};
  QTest::newRow("one item unreadable") << Json::array({listedNotification("n9"), Json{{"id", "x"}, {"userId", 3}}})
                                       << QStringList{};
  // A single notification outside an array is not treated as a batch of one.
  QTest::newRow("not a list") << Json(listedNotification("n9")) << QStringList{};
}

void NotificationListTest::pushedBatchesMergeNewFirst() {
  QFETCH(Json, batch);
  QFETCH(QStringList, states);
  NotificationListStack stack;
  stack.loadList(listAnswer({"n1", "n2"}, 2));
  QCOMPARE(stack.run(NotificationNewReceived{batch}), states);
}

void NotificationListTest::pushedAnnouncementsReplaceTheHeldOnes() {
  NotificationListStack stack;
  const Json first = Json::array({Json{{"id", "a1"}}, Json{{"id", "a2"}, {"type", "EVENT"}}});
  // No list was loaded before, so the push alone takes the bloc from its initial state to Loaded,
  // with an empty list and a total of 0.
  QCOMPARE(stack.run(AnnouncementNewReceived{first}), QStringList({"Loaded(; total 0; ann a1 a2; off)"}));
  // The result is a3 alone, not a1 a2 a3: announcements are replaced, while pushed notifications
  // are merged.
  QCOMPARE(stack.run(AnnouncementNewReceived{Json::array({Json{{"id", "a3"}}})}),
           QStringList({"Loaded(; total 0; ann a3; off)"}));
  // One unreadable announcement drops the batch.
  QCOMPARE(stack.run(AnnouncementNewReceived{Json::array({Json{{"id", "a4"}}, Json{{"title", "no id"}}})}),
           QStringList());
  // The refused batch must leave the held announcements as they were. std::get throws if the bloc
  // is in another state than Loaded.
  QCOMPARE(std::get<NotificationLoaded>(stack.bloc->state()).announcements.at(0).id, QStringLiteral("a3"));
}

void NotificationListTest::markAllReadMarksOnlyAfterTheServerDid() {
  NotificationListStack stack;
  stack.loadList(listAnswer({"n1", "n2"}, 2));
  stack.backend.server.enqueue("POST", kMarkAllPath, Reply::json(Json{{"message", "Database down"}}, 500));
  // The stars are still there in the error state, so a refusal by the server leaves the items
  // unread.
  QCOMPARE(stack.run(NotificationMarkAllAsRead{}),
           QStringList({"InProgress(Marking all notifications as read... | n1* n2*; total 2; off)",
                        "Error(Database down | n1* n2*; total 2; off)"}));
  stack.backend.server.enqueue("POST", kMarkAllPath, Reply::json(Json::object()));
  // This is a different event type from the one above, but it takes the same path and asks the
  // same address, hence two requests in the count below. The stars go only with the success.
  QCOMPARE(stack.run(NotificationMarkAllReadRequested{}),
           QStringList({"InProgress(Marking all notifications as read... | n1* n2*; total 2; off)",
                        "Success(All notifications marked as read | n1 n2; total 2; off)"}));
  QCOMPARE(stack.backend.server.countTo(kMarkAllPath), 2);
}

void NotificationListTest::deleteAllEmptiesLocallyUntilTheNextLoad() {
  NotificationListStack stack;
  stack.loadList(listAnswer({"n1", "n2"}, 2));
  // add() is used instead of run(), because the handler now waits on the manual clock and would
  // not become idle by itself.
  stack.bloc->add(NotificationDeleteAllRequested{});
  QCOMPARE(stack.recorder.take(), QStringList({"InProgress(Deleting all notifications... | n1* n2*; total 2; off)"}));
  // The wait is exactly 1000 ms: at 999 nothing has been emitted, and one more millisecond ends
  // it.
  stack.backend.clock.advance(999);
  QCOMPARE(stack.recorder.take(), QStringList());
  stack.backend.clock.advance(1);
  QVERIFY(stack.recorder.waitIdle());
  QCOMPARE(stack.recorder.take(), QStringList({"Success(All notifications deleted | ; total 0; off)"}));
  QCOMPARE(stack.backend.server.requests().size(), 1);  // the one load: deleting asked the server nothing
  // The held figures were kept; the next push shows them with the new list.
  QCOMPARE(stack.run(NotificationNewReceived{Json::array({listedNotification("n3")})}),
           QStringList({"Loaded(n3*; total 2; off)"}));
  // The server still holds them: a refresh brings them back.
  QCOMPARE(stack.run(NotificationRefresh{}),
           QStringList({"Loaded refreshing(n3*; total 2; off)", "Loaded(n1* n2*; total 2; off)"}));
}

void NotificationListTest::statusChangeDuringErrorShowsInTheNextState() {
  NotificationListStack stack;
  stack.loadList(listAnswer({"n1"}, 1));
  QCOMPARE(stack.run(NotificationWebSocketStatusChanged{true}), QStringList({"Loaded(n1*; total 1; on)"}));
  stack.backend.server.enqueue("GET", kListPath, Reply::json(Json::object(), 503));
  QCOMPARE(stack.run(NotificationLoadRequested{}),
           QStringList({"Loading", "Error(Server error occurred | n1*; total 1; on)"}));
  // The bloc is in its error state here. The change is remembered but emits nothing, and the push
  // below then shows "off" where the error still showed "on".
  QCOMPARE(stack.run(NotificationWebSocketStatusChanged{false}), QStringList());
  QCOMPARE(stack.run(NotificationNewReceived{Json::array({listedNotification("n2")})}),
           QStringList({"Loaded(n2* n1*; total 1; off)"}));
}

// A waitMs of 0 marks events that finish without the clock. The events are wrapped in
// NotificationEvent because a value streamed into a row must have exactly the column's type.
void NotificationListTest::singleNotificationEventsEndInTheList_data() {
  QTest::addColumn<NotificationEvent>("event");
  QTest::addColumn<QString>("doing");
  QTest::addColumn<int>("waitMs");
  QTest::newRow("mark as read") << NotificationEvent(NotificationMarkAsRead{}) << "Marking notification as read..."
                                << 0;
  QTest::newRow("mark read requested") << NotificationEvent(NotificationMarkReadRequested{})
                                       << "Marking notification as read..." << 0;
  QTest::newRow("mark unread requested") << NotificationEvent(NotificationMarkUnreadRequested{})
                                         << "Marking notification as unread..." << 500;
  QTest::newRow("delete") << NotificationEvent(NotificationDelete{}) << "Deleting notification..." << 0;
  QTest::newRow("delete requested") << NotificationEvent(NotificationDeleteRequested{}) << "Deleting notification..."
                                    << 0;
}

void NotificationListTest::singleNotificationEventsEndInTheList() {
  QFETCH(NotificationEvent, event);
  QFETCH(QString, doing);
  QFETCH(int, waitMs);
  NotificationListStack stack;
  stack.loadList(listAnswer({"n1", "n2"}, 2));
  stack.bloc->add(event);
  // For a timed event the in-progress state is taken first, then the edge of the wait is checked:
  // nothing at 499 ms, the end at 500.
  if (waitMs > 0) {
    QCOMPARE(stack.recorder.take(), QStringList({"InProgress(" + doing + " | n1* n2*; total 2; off)"}));
    stack.backend.clock.advance(waitMs - 1);
    QCOMPARE(stack.recorder.take(), QStringList());
    stack.backend.clock.advance(1);
  }
  QVERIFY(stack.recorder.waitIdle());
  const QStringList states = stack.recorder.take();
  // Only the last state is compared, since a timed row has already had its in-progress state
  // taken. The check also guards states.last() below, which needs a list that is not empty.
  QCOMPARE(states.mid(states.size() - 1), QStringList({"Loaded(n1* n2*; total 2; off)"}));
  // Untimed rows must give exactly two states, in progress and then the unchanged list with both
  // stars.
  if (waitMs == 0) QCOMPARE(states, QStringList({"InProgress(" + doing + " | n1* n2*; total 2; off)", states.last()}));
  QCOMPARE(stack.backend.server.requests().size(), 1);  // the load: nothing more was asked
}

void NotificationListTest::stopListeningAndClosingDisconnect() {
  NotificationListStack stack;
  stack.loadList(listAnswer({"n1"}, 1));
  stack.run(NotificationWebSocketStatusChanged{true});
  // Start-listening opens nothing: the feed holds the user's socket.
  QCOMPARE(stack.run(NotificationStartListening{}), QStringList());
  QCOMPARE(stack.socket->status(), WebSocketStatus::disconnected);
  // Stopping clears the connected flag set by the status event above, and the list is shown again
  // as "off".
  QCOMPARE(stack.run(NotificationStopListening{}), QStringList({"Loaded(n1*; total 1; off)"}));
  test::await(stack.bloc->closeAndDisconnect());
  QVERIFY(stack.bloc->isClosed());
  // Once closed, the bloc emits nothing for further events.
  QCOMPARE(stack.run(NotificationWebSocketStatusChanged{true}), QStringList());
  QCOMPARE(stack.backend.server.openPeers(), 0);
}

void NotificationListTest::registrationsBuildAnewAtEveryLookup() {
  // The registry's factories below capture the backend by reference, so it is declared first and
  // outlives the registry.
  test::BackendFixture backend;
  ServiceRegistry registry;
  registry.registerEagerSingleton<ApiClient>([&] { return backend.api; });
  registry.registerEagerSingleton<SecureStore>([&] { return backend.secure; });
  registerNotificationDataSources(registry);
  registerNotificationList(registry);
  // Both returned pointers live until the comparison ends, so the second object cannot sit at the
  // address of a freed first one.
  QVERIFY(registry.get<NotificationRemoteDataSource>() != registry.get<NotificationRemoteDataSource>());
  QVERIFY(registry.get<NotificationRepository>() != registry.get<NotificationRepository>());
  QVERIFY(registry.get<GetNotificationsUseCase>() != registry.get<GetNotificationsUseCase>());
  QVERIFY(registry.get<MarkAllNotificationsReadUseCase>() != registry.get<MarkAllNotificationsReadUseCase>());
  QVERIFY(registry.get<MarkNotificationReadUseCase>() != registry.get<MarkNotificationReadUseCase>());
  QVERIFY(registry.get<DeleteNotificationUseCase>() != registry.get<DeleteNotificationUseCase>());
  QVERIFY(registry.get<ConnectWebSocketUseCase>() != registry.get<ConnectWebSocketUseCase>());
  const auto first = registry.get<NotificationBloc>();
  QVERIFY(first != registry.get<NotificationBloc>());
  QVERIFY(std::holds_alternative<NotificationInitial>(first->state()));
  // A bloc from the registry loads through the registered client.
  backend.server.on("GET", kListPath, Reply::json(listAnswer({"n1"}, 1)));
  // Declared after the bloc it records, so it is destroyed before it.
  test::StateRecorder<NotificationBloc> recorder(*first, describeNotificationState);
  first->add(NotificationLoadInitial{});
  QVERIFY(recorder.waitIdle());
  QCOMPARE(recorder.take(), QStringList({"Loading", "Loaded(n1*; total 1; off)"}));
}
