/*
 * Exercises P2P recommendations from the JSON record up to the state holder, against a scripted
 * backend, an in-memory preferences store and a network switch. A request goes from the holder
 * through a use case to the repository, which asks the backend when online and reads the
 * preferences store when offline. The tests therefore compare three things: the result or state
 * produced, the requests the server saw, and what is left in the store. The cases share one stack
 * type that is built anew in the functions that use it, so cached entries and routes do not leak
 * between them. Inside a test the order matters, because later steps rely on what earlier ones
 * cached.
 */
#include "features/p2p/p2p_recommendations_test.h"

#include <QTest>

#include "core/storage/in_memory_preferences_store.h"
#include "core/storage/json_entries.h"
#include "core/storage/user_data_cleaner.h"
#include "features/auth/backend_fixture.h"
#include "features/p2p/data/datasources/p2p_recommendation_data_sources.h"
#include "features/p2p/data/repositories/p2p_recommendation_repository_impl.h"
#include "features/p2p/p2p_registrations.h"
#include "features/p2p/p2p_registry_fixture.h"
#include "features/p2p/presentation/bloc/p2p_recommendations_bloc.h"
#include "injection/service_registry.h"
#include "support/failure_text.h"
#include "support/state_recorder.h"
#include "support/switchable_network_info.h"

using namespace qv;
using namespace qv::p2p;
using backend::Reply;

namespace {

// A complete record with all ten keys in the backend's form. Tests of bad input start from it and
// erase or overwrite a single key, so a refusal can be traced to that key.
Json recommendationJson(const char* id, const char* type, bool isRead = false) {
  return Json{{"id", id},
              {"type", type},
              {"title", "Cheap BTC"},
              {"description", "An offer below the market"},
              {"priority", "high"},
              {"category", "offers"},
              {"data", Json{{"offerId", "o1"}}},
              {"isRead", isRead},
              {"createdAt", "2024-03-01T10:00:00.000Z"},
              {"expiresAt", "2024-03-08T10:00:00.000Z"}};
}

// The four types are deliberately spelled in different styles: upper snake, kebab, lower snake and
// Pascal case. Loading by kind has to match all of them. Only r2 starts as read, which gives the
// marks r1- r2+ r3- r4- used throughout.
Json recommendationList() {
  return Json::array({recommendationJson("r1", "PRICE_ALERT"), recommendationJson("r2", "offer-suggestion", true),
                      recommendationJson("r3", "market_insight"), recommendationJson("r4", "TraderRecommendations")});
}

const QString kBase = QStringLiteral("/api/p2p/offer/recommendations");

// Members are initialised in the order they are declared. The local source needs the preferences,
// and the repository needs the backend, the local source and the network, so these must stay above
// their users.
struct RecommendationStack {
  test::BackendFixture backend;
  std::shared_ptr<InMemoryPreferencesStore> preferences = std::make_shared<InMemoryPreferencesStore>();
  std::shared_ptr<test::SwitchableNetworkInfo> network = std::make_shared<test::SwitchableNetworkInfo>();
  std::shared_ptr<P2PRecommendationLocalDataSource> local =
      std::make_shared<P2PRecommendationLocalDataSource>(preferences);
  std::shared_ptr<P2PRecommendationRepositoryImpl> repository = std::make_shared<P2PRecommendationRepositoryImpl>(
      std::make_shared<P2PRecommendationRemoteDataSource>(backend.api), local, network);

  RecommendationStack() {
    // These are the default answers. A test replaces one by calling on() again with the same
    // method and path.
    backend.server.on("GET", kBase, Reply::json(Json{{"data", recommendationList()}}));
    backend.server.on("GET", kBase + "/preferences", Reply::json(Json{{"data", Json{{"priceAlerts", true}}}}));
    // The count sits at the top level of the answer, while the list and the preferences are
    // wrapped in "data".
    backend.server.on("GET", kBase + "/unread-count", Reply::json(Json{{"count", 5}}));
    backend.server.on("POST", kBase + "/read-all", Reply::json(Json{{"message", "ok"}}));
    backend.server.on("PUT", kBase + "/preferences", Reply::json(Json{{"message", "ok"}}));
  }
  // This body runs before the members are destroyed, so requests still in flight get the chance to
  // finish while the server and the api they use exist.
  ~RecommendationStack() {
    test::waitUntil([this] { return backend.api->requestsInFlight() == 0; });
  }
  // Reads the store directly, past the repository, and turns the value into text. An integer 5 and
  // the string "5" both come out as "5", and a missing key gives "none".
  QString cached(const QString& key) const {
    const auto value = preferences->value(key);
    if (!value) return QStringLiteral("none");
    if (const auto* n = std::get_if<qint64>(&*value)) return QString::number(*n);
    if (const auto* t = std::get_if<QString>(&*value)) return *t;
    return QStringLiteral("other");
  }
  // A new holder on the stack's one repository, so what it changes can be checked through
  // cached().
  std::shared_ptr<P2PRecommendationsBloc> bloc() {
    return makeStateHolder<P2PRecommendationsBloc>(std::make_shared<ManageRecommendationsUseCase>(repository),
                                                   std::make_shared<GetRecommendationsUseCase>(repository),
                                                   std::make_shared<CreatePriceAlertUseCase>(repository));
  }
};

// "isRead" of each cached element, in order ("1" read, "0" not).
QString cachedReadMarks(const RecommendationStack& stack) {
  // The entry must exist here: for a missing key cached() returns "none", which is not JSON.
  const Json list = json::parse(stack.cached(kP2PRecommendationsKey).toStdString());
  QString marks;
  // The mark follows the id and nothing separates the elements, so the default list gives
  // "r1-r2+r3-r4-".
  for (const Json& r : list) marks += json::toQString(r["id"].get<std::string>()) + (r["isRead"] ? "+" : "-");
  return marks;
}

// Turns a state into one short line so that a sequence of states can be compared as a string list.
// Unlike the cached marks, the ids inside Loaded are separated by spaces: "Loaded(r1- r2+)".
QString describeRecommendations(const P2PRecommendationsState& state) {
  return std::visit(
      [](const auto& s) -> QString {
        using S = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<S, P2PRecommendationsInitial>) return "Initial";
        if constexpr (std::is_same_v<S, P2PRecommendationsLoading>) return "Loading";
        if constexpr (std::is_same_v<S, P2PRecommendationsLoaded>) {
          QStringList ids;
          for (const auto& r : s.recommendations) ids << r.id + (r.isRead ? "+" : "-");
          return "Loaded(" + ids.join(' ') + ")";
        }
        if constexpr (std::is_same_v<S, P2PRecommendationsUnreadCountLoaded>)
          return QStringLiteral("Unread(%1)").arg(s.count);
        if constexpr (std::is_same_v<S, P2PRecommendationsAllMarkedAsRead>) return "AllRead";
        if constexpr (std::is_same_v<S, P2PRecommendationsError>) return "Error(" + test::failureText(s.failure) + ")";
      },
      state);
}

}  // namespace

// Apart from the first, the rows differ from a valid record in one key. Only expiresAt may be
// absent; a missing isRead or a value of the wrong kind must be refused.
void P2PRecommendationsTest::recordReadsStrictly_data() {
  QTest::addColumn<Json>("input");
  QTest::addColumn<QString>("expected");  // a fragment of the written JSON, or "fail"
  Json noExpiry = recommendationJson("r1", "x");
  noExpiry.erase("expiresAt");
  Json noRead = recommendationJson("r1", "x");
  noRead.erase("isRead");
  Json dataList = recommendationJson("r1", "x");
  dataList["data"] = Json::array();
  Json badDate = recommendationJson("r1", "x");
  badDate["createdAt"] = "soon";
  Json numberTitle = recommendationJson("r1", "x");
  numberTitle["title"] = 7;
  // The fragment runs on to the closing brace, so it also pins the order of the written keys and
  // that expiresAt comes last.
  QTest::newRow("all keys") << recommendationJson("r1", "x")
                            << R"("data":{"offerId":"o1"},"isRead":false,"createdAt":"2024-03-01T10:00:00.000Z",)"
                               R"("expiresAt":"2024-03-08T10:00:00.000Z"})";
  // A missing expiry is accepted and written out as an explicit null; the key is not dropped.
  QTest::newRow("no expiresAt") << noExpiry << R"("expiresAt":null})";
  QTest::newRow("no isRead") << noRead << "fail";
  QTest::newRow("data as a list") << dataList << "fail";
  QTest::newRow("unreadable createdAt") << badDate << "fail";
  QTest::newRow("title as a number") << numberTitle << "fail";
}

void P2PRecommendationsTest::recordReadsStrictly() {
  QFETCH(Json, input);
  QFETCH(QString, expected);
  // Both directions are covered: a "fail" row that reads without throwing is caught by the
  // expected != "fail" check, and a good row that throws is caught in the handler. Another kind of
  // exception is not handled here.
  try {
    const auto model = P2PRecommendationModel::fromJson(input);
    const QString written = json::toQString(model.toJson().dump());
    QVERIFY2(expected != "fail" && written.contains(expected), qPrintable(written));
    QVERIFY(written.startsWith(R"({"id":"r1","type":"x","title":)"));
    QVERIFY(model.text().startsWith("P2PRecommendationModel(id: r1, type: x"));
    // Reading back what was written must give an equal model. For the row without expiresAt this
    // means a null expiry reads the same as an absent one.
    QCOMPARE(P2PRecommendationModel::fromJson(model.toJson()), model);
  } catch (const json::TypeError& e) {
    QVERIFY2(expected == "fail", e.what());
  }
}

// Calls the remote source directly, without repository or cache, so the requests recorded are
// exactly the ones its methods send, in call order.
void P2PRecommendationsTest::remoteSendsEachRequest() {
  RecommendationStack stack;
  auto& server = stack.backend.server;
  P2PRecommendationRemoteDataSource remote(stack.backend.api);
  QVERIFY(test::await(remote.getPreferences()) == (Json{{"priceAlerts", true}}));
  QCOMPARE(test::await(remote.getUnreadCount()), qint64(5));
  test::await(remote.markAllAsRead());
  QCOMPARE(test::await(remote.getRecommendations()).size(), 4);
  // The id is part of the path when one record is marked or deleted, so these routes are matched
  // by prefix.
  server.onPrefix("POST", kBase + "/", [](const backend::RecordedRequest&) { return Reply::json(Json::object()); });
  server.onPrefix("DELETE", kBase + "/", [](const backend::RecordedRequest&) { return Reply::json(Json::object()); });
  // The slash and the question mark would change the meaning of the address if sent raw: the path
  // would end at "a/b" and "c" would become the query.
  test::await(remote.markAsRead("a/b?c"));
  test::await(remote.deleteRecommendation("r 1"));
  test::await(remote.updatePreferences(Json{{"marketInsights", false}}));
  const auto requests = server.requests();
  QCOMPARE(requests.size(), 7);
  QStringList sent;
  // Method, path and body are joined with spaces, so a request without a body leaves a trailing
  // space in the expected text.
  for (const auto& r : requests) sent << QString::fromLatin1(r.method) + " " + r.path + " " + QString::fromUtf8(r.body);
  // The server shows the path decoded: "?" inside it means the id went in encoded.
  QCOMPARE(sent,
           QStringList({"GET " + kBase + "/preferences ", "GET " + kBase + "/unread-count ",
                        "POST " + kBase + "/read-all ", "GET " + kBase + " ", "POST " + kBase + "/a/b?c/read ",
                        "DELETE " + kBase + "/r 1 ", "PUT " + kBase + R"(/preferences {"marketInsights":false})"}));
}

void P2PRecommendationsTest::unreadCountIsStoredAndServedOffline_data() {
  QTest::addColumn<Json>("answer");
  QTest::addColumn<QString>("expected");
  QTest::newRow("5") << Json{{"count", 5}} << "ok 5";
  // A whole number written as 3.0 is refused as well: the count has to be a JSON integer, not
  // merely equal to one.
  QTest::newRow("3.0") << Json{{"count", 3.0}} << "Unknown";
  QTest::newRow("text") << Json{{"count", "3"}} << "Unknown";
  QTest::newRow("no count") << Json{{"unread", 3}} << "Unknown";
}

void P2PRecommendationsTest::unreadCountIsStoredAndServedOffline() {
  QFETCH(Json, answer);
  QFETCH(QString, expected);
  RecommendationStack stack;
  // The cached 2 differs from the counts in the answers, so the checks below can tell a stored
  // value from a fetched one.
  stack.preferences->setInt(kP2PUnreadCountKey, 2);
  stack.backend.server.on("GET", kBase + "/unread-count", Reply::json(answer));
  const auto online = test::await(stack.repository->getUnreadCount());
  // A good answer must replace the cached 2 with 5. A malformed one is reported as a failure,
  // without falling back to the cached count while online.
  if (expected.startsWith("ok")) {
    QVERIFY(online);
    QCOMPARE(QString("ok %1").arg(*online), expected);
    QCOMPARE(stack.cached(kP2PUnreadCountKey), "5");
  } else {
    QVERIFY2(test::failureText(online).startsWith(expected + ": "), qPrintable(test::failureText(online)));
    QCOMPARE(stack.cached(kP2PUnreadCountKey), "2");  // the cached count is not touched
  }
  stack.network->connected = false;
  // The number of requests is noted before the offline call and compared after it, which proves
  // that the answer came from the store.
  const int asked = stack.backend.server.requests().size();
  const auto offline = test::await(stack.repository->getUnreadCount());
  // Offline the good row gives the 5 just stored and the malformed rows give the earlier 2. A
  // failure becomes -1, which matches neither.
  QCOMPARE(offline.value_or(-1), qint64(expected.startsWith("ok") ? 5 : 2));
  QCOMPARE(stack.backend.server.requests().size(), asked);
}

// An empty cache is not an error offline: the calls succeed with an empty object, a count of 0 and
// an empty list, and no request is sent.
void P2PRecommendationsTest::offlineWithNothingCachedGivesDefaults() {
  RecommendationStack stack;
  stack.network->connected = false;
  const auto preferences = test::await(stack.repository->getPreferences());
  QVERIFY(preferences);
  QVERIFY(preferences->values == Json::object());
  QCOMPARE(test::await(stack.repository->getUnreadCount()).value_or(-1), qint64(0));
  const auto list = test::await(stack.repository->getRecommendations());
  QVERIFY(list && list->isEmpty());
  QVERIFY(stack.backend.server.requests().isEmpty());

  // Online the preferences are fetched and kept for the next offline call.
  stack.network->connected = true;
  // This call stores the fetched preferences as a side effect; without it the offline call below
  // would return the empty object again.
  QVERIFY(test::await(stack.repository->getPreferences())->values == (Json{{"priceAlerts", true}}));
  stack.network->connected = false;
  QVERIFY(test::await(stack.repository->getPreferences())->values == (Json{{"priceAlerts", true}}));
}

void P2PRecommendationsTest::markAllAsReadTellsTheBackendFirst() {
  RecommendationStack stack;
  auto& server = stack.backend.server;
  // With no cached list the entry becomes an empty list.
  QVERIFY(test::await(stack.repository->markAllAsRead()));
  QCOMPARE(stack.cached(kP2PRecommendationsKey), "[]");
  QCOMPARE(stack.cached(kP2PUnreadCountKey), "0");
  // value(0) yields a default request if none was recorded, so a missing call shows up as a failed
  // comparison and not as an access out of range.
  QCOMPARE(server.requests().value(0).path, kBase + "/read-all");
  QCOMPARE(server.requests().value(0).body, QByteArray());

  // A failing backend leaves the cache as it was.
  jsonEntry::write(*stack.preferences, kP2PRecommendationsKey, recommendationList());
  // A count of 3 fits the list just written, in which r1, r3 and r4 are unread.
  stack.preferences->setInt(kP2PUnreadCountKey, 3);
  // The queued 503 serves one call only. The next markAllAsRead gets the normal answer from the
  // stack's constructor again.
  server.enqueue("POST", kBase + "/read-all", Reply::json(Json{{"message", "Try later"}}, 503));
  QCOMPARE(test::failureText(test::await(stack.repository->markAllAsRead())), QStringLiteral("Unknown: Try later"));
  QCOMPARE(cachedReadMarks(stack), QStringLiteral("r1-r2+r3-r4-"));
  QCOMPARE(stack.cached(kP2PUnreadCountKey), "3");

  // Order kept, every element read, other fields as they were written.
  QVERIFY(test::await(stack.repository->markAllAsRead()));
  QCOMPARE(cachedReadMarks(stack), QStringLiteral("r1+r2+r3+r4+"));
  // The whole text is compared, so a lost field, a changed order of elements or keys, or a
  // rewritten date would show, not just a wrong read mark.
  Json expected = recommendationList();
  for (Json& r : expected) r["isRead"] = true;
  QCOMPARE(stack.cached(kP2PRecommendationsKey), jsonEntry::compactText(expected));
  QCOMPARE(stack.cached(kP2PUnreadCountKey), "0");

  // Offline the backend cannot be told, so nothing is marked.
  stack.network->connected = false;
  const int asked = server.requests().size();
  // The count was 0 after the success above. Setting it to 4 makes an unwanted reset visible.
  stack.preferences->setInt(kP2PUnreadCountKey, 4);
  QCOMPARE(test::failureText(test::await(stack.repository->markAllAsRead())),
           QStringLiteral("Network: No internet connection"));
  QCOMPARE(stack.cached(kP2PUnreadCountKey), "4");
  QCOMPARE(server.requests().size(), asked);
}

// Each entry holds a value of the wrong kind: an object where a list belongs, a list where an
// object belongs, and text where an integer belongs. Unlike a missing entry, which gives a
// default, these must end in a failure.
void P2PRecommendationsTest::cachedEntriesOfTheWrongKindFail() {
  RecommendationStack stack;
  stack.network->connected = false;
  stack.preferences->setString(kP2PRecommendationsKey, R"({"id":"r1"})");
  stack.preferences->setString(kP2PRecommendationPreferencesKey, "[]");
  stack.preferences->setString(kP2PUnreadCountKey, "5");
  QStringList outcomes{test::failureText(test::await(stack.repository->getRecommendations())),
                       test::failureText(test::await(stack.repository->getPreferences())),
                       test::failureText(test::await(stack.repository->getUnreadCount()))};
  // Marking all as read meets the list after the backend was told.
  stack.network->connected = true;
  // The network is on and the backend accepts read-all, so the failure arises when the cached list
  // is rewritten. The result is an error although the backend has already been told.
  outcomes << test::failureText(test::await(stack.repository->markAllAsRead()));
  for (const QString& outcome : outcomes)
    QVERIFY2(outcome.startsWith("Unknown: ") && outcome.contains("type error"), qPrintable(outcome));
  // The refused list is left as it was.
  QCOMPARE(stack.cached(kP2PRecommendationsKey), QStringLiteral(R"({"id":"r1"})"));
}

void P2PRecommendationsTest::manageChecksWhatEachOperationNeeds() {
  RecommendationStack stack;
  // The arguments of call() are the operation, the id and the preferences; what an operation does
  // not need is passed as nullopt.
  ManageRecommendationsUseCase manage(stack.repository);
  using Op = RecommendationOperation;
  const QString idMessage = QStringLiteral("Validation: Recommendation ID is required for this operation");
  QCOMPARE(test::failureText(test::await(manage.call({Op::delete_, std::nullopt, std::nullopt}))), idMessage);
  // An empty id is treated like an absent one. Otherwise it would end up in a path with nothing
  // between the slashes.
  QCOMPARE(test::failureText(test::await(manage.call({Op::markAsRead, QString(), std::nullopt}))), idMessage);
  QCOMPARE(test::failureText(test::await(manage.call({Op::updatePreferences, std::nullopt, std::nullopt}))),
           QStringLiteral("Validation: Preferences are required for update operation"));
  // The three refusals above happen before the repository sends anything.
  QVERIFY(stack.backend.server.requests().isEmpty());

  // The result has a separate optional field for the count, filled here with the server's 5.
  QCOMPARE(test::await(manage.call({Op::getUnreadCount, std::nullopt, std::nullopt}))->count, std::optional<qint64>(5));
  QVERIFY(test::await(manage.call({Op::getPreferences, std::nullopt, std::nullopt}))->preferences->values ==
          (Json{{"priceAlerts", true}}));
  // What is cached is the object passed in, {"a":1}, not the server's answer, which only contains
  // a message.
  QVERIFY(test::await(manage.call({Op::updatePreferences, std::nullopt, Json{{"a", 1}}})));
  QCOMPARE(stack.cached(kP2PRecommendationPreferencesKey), QStringLiteral(R"({"a":1})"));
  // The enumerator needs the underscore because delete is a C++ keyword; its text form leaves it
  // out.
  QCOMPARE(recommendationOperationText(Op::delete_), QStringLiteral("RecommendationOperation.delete"));
  QCOMPARE(recommendationOperationText(Op::getPreferences), QStringLiteral("RecommendationOperation.getPreferences"));
}

void P2PRecommendationsTest::holderLoadsListsAndKinds() {
  RecommendationStack stack;
  auto bloc = stack.bloc();
  // take() hands over the states recorded since the last take(), so waiting for idle first is
  // needed to get the full sequence of one event.
  test::StateRecorder recorder(*bloc, describeRecommendations);
  bloc->add(P2PRecommendationsLoadRequested{});
  QVERIFY(recorder.waitIdle());
  QCOMPARE(recorder.take(), QStringList({"Loading", "Loaded(r1- r2+ r3- r4-)"}));
  // Loading also writes the list to the store, which the offline load further down depends on.
  QCOMPARE(cachedReadMarks(stack), QStringLiteral("r1-r2+r3-r4-"));

  // Each event must pick exactly one record despite the mixed type spellings, for example
  // "offer-suggestion" for r2. Loading is emitted again even though a list is already shown.
  const QList<std::pair<P2PRecommendationsEvent, QString>> kinds{
      {P2PRecommendationsLoadPriceAlerts{}, "Loaded(r1-)"},
      {P2PRecommendationsLoadOfferSuggestions{}, "Loaded(r2+)"},
      {P2PRecommendationsLoadMarketInsights{}, "Loaded(r3-)"},
      {P2PRecommendationsLoadTraderRecommendations{}, "Loaded(r4-)"},
  };
  for (const auto& [event, expected] : kinds) {
    bloc->add(event);
    QVERIFY(recorder.waitIdle());
    QCOMPARE(recorder.take(), QStringList({"Loading", expected}));
  }

  // Offline the list comes from the cache; a failing backend is the error.
  stack.network->connected = false;
  // The 500 is set up while offline, so the Loaded result that follows also shows that the backend
  // was not asked.
  stack.backend.server.on("GET", kBase, Reply::json(Json{{"message", "Gone"}}, 500));
  bloc->add(P2PRecommendationsLoadRequested{});
  QVERIFY(recorder.waitIdle());
  QCOMPARE(recorder.take(), QStringList({"Loading", "Loaded(r1- r2+ r3- r4-)"}));
  // Online the backend's error is reported as it is; the list still in the cache is not used in
  // its place.
  stack.network->connected = true;
  bloc->add(P2PRecommendationsLoadRequested{});
  QVERIFY(recorder.waitIdle());
  QCOMPARE(recorder.take(), QStringList({"Loading", "Error(Unknown: Gone)"}));
}

void P2PRecommendationsTest::holderRunsOperations() {
  RecommendationStack stack;
  auto& server = stack.backend.server;
  // Marking or deleting one record puts its id in the path; these prefix routes answer for r3 and
  // r1 below.
  server.onPrefix("POST", kBase + "/", [](const backend::RecordedRequest&) { return Reply::json(Json::object()); });
  server.onPrefix("DELETE", kBase + "/", [](const backend::RecordedRequest&) { return Reply::json(Json::object()); });
  auto bloc = stack.bloc();
  test::StateRecorder recorder(*bloc, describeRecommendations);
  // This first load fills the cache and the holder with the list that the later steps change one
  // after the other. Its own states are dropped by take().
  bloc->add(P2PRecommendationsLoadRequested{});
  QVERIFY(recorder.waitIdle());
  recorder.take();

  bloc->add(P2PRecommendationsGetUnreadCount{});
  QVERIFY(recorder.waitIdle());
  QCOMPARE(recorder.take(), QStringList({"Unread(5)"}));
  // The full list is shown again with only r3 changed, although the state before it was Unread(5),
  // which carries just a count. No Loading comes first.
  bloc->add(P2PRecommendationsMarkAsRead{"r3"});
  QVERIFY(recorder.waitIdle());
  QCOMPARE(recorder.take(), QStringList({"Loaded(r1- r2+ r3+ r4-)"}));
  QCOMPARE(cachedReadMarks(stack), QStringLiteral("r1-r2+r3+r4-"));
  bloc->add(P2PRecommendationsDelete{"r1"});
  QVERIFY(recorder.waitIdle());
  QCOMPARE(recorder.take(), QStringList({"Loaded(r2+ r3+ r4-)"}));
  QCOMPARE(cachedReadMarks(stack), QStringLiteral("r2+r3+r4-"));
  // The delete is the last request, so the shorter list came from a local change and not from
  // fetching the list again.
  QCOMPARE(server.requests().last().method, QByteArray("DELETE"));
  // The list shown does not change, so no new state follows; the preferences are kept.
  bloc->add(P2PRecommendationsUpdatePreferences{Json{{"priceAlerts", false}}});
  QVERIFY(recorder.waitIdle());
  QCOMPARE(recorder.take(), QStringList());
  QCOMPARE(stack.cached(kP2PRecommendationPreferencesKey), QStringLiteral(R"({"priceAlerts":false})"));
  bloc->add(P2PRecommendationsMarkAllAsRead{});
  QVERIFY(recorder.waitIdle());
  QCOMPARE(recorder.take(), QStringList({"AllRead"}));
  // r1 stays gone: marking all works on the cached list as the delete left it.
  QCOMPARE(cachedReadMarks(stack), QStringLiteral("r2+r3+r4+"));
  // This operation ends in a fixed failure after Loading, and the message says that the backend
  // call is not defined.
  bloc->add(P2PRecommendationsCreatePriceAlert{Json{{"currency", "BTC"}}});
  QVERIFY(recorder.waitIdle());
  QCOMPARE(recorder.take(),
           QStringList({"Loading",
                        "Error(Unknown: P2P price alert creation is not available: the backend call is not defined)"}));
  // The empty id is refused by the use case's check, and the error appears without a Loading
  // state.
  bloc->add(P2PRecommendationsDelete{""});
  QVERIFY(recorder.waitIdle());
  QCOMPARE(recorder.take(), QStringList({"Error(Validation: Recommendation ID is required for this operation)"}));
  // Offline a single change is refused rather than made in the cache alone.
  stack.network->connected = false;
  bloc->add(P2PRecommendationsMarkAsRead{"r4"});
  QVERIFY(recorder.waitIdle());
  QCOMPARE(recorder.take(), QStringList({"Error(Network: No internet connection)"}));
}

void P2PRecommendationsTest::markAllAsReadOfflineIsRefused() {
  RecommendationStack stack;
  auto& server = stack.backend.server;
  auto bloc = stack.bloc();
  test::StateRecorder recorder(*bloc, describeRecommendations);
  // Sends one event and returns the states it caused. If the holder does not settle, the
  // placeholder text makes the comparison fail and keeps a partial sequence from passing.
  const auto run = [&](P2PRecommendationsEvent event) {
    bloc->add(std::move(event));
    return recorder.waitIdle() ? recorder.take() : QStringList({"<still running>"});
  };
  // The result is ignored; the load is needed so that a cached list exists when the read marks are
  // checked.
  run(P2PRecommendationsLoadRequested{});
  QCOMPARE(run(P2PRecommendationsGetUnreadCount{}), QStringList({"Unread(5)"}));

  // Offline the backend cannot be told: refused as marking one is, and nothing is marked.
  stack.network->connected = false;
  QCOMPARE(run(P2PRecommendationsMarkAllAsRead{}), QStringList({"Error(Network: No internet connection)"}));
  // Still offline, so this 5 comes from the store and shows that the refused operation did not
  // reset it to 0.
  QCOMPARE(run(P2PRecommendationsGetUnreadCount{}), QStringList({"Unread(5)"}));
  QCOMPARE(cachedReadMarks(stack), QStringLiteral("r1-r2+r3-r4-"));
  QCOMPARE(server.countTo(kBase + "/read-all"), 0);

  // Back online the same tap reaches the backend.
  stack.network->connected = true;
  QCOMPARE(run(P2PRecommendationsMarkAllAsRead{}), QStringList({"AllRead"}));
  // Exactly one request in total: the refused attempt was not queued to be sent once the network
  // returned.
  QCOMPARE(server.countTo(kBase + "/read-all"), 1);
  QCOMPARE(cachedReadMarks(stack), QStringLiteral("r1+r2+r3+r4+"));
}

void P2PRecommendationsTest::registrationsAndSignOut() {
  test::P2PRegistryFixture fixture;
  auto& registry = fixture.registry;
  const auto& preferences = fixture.preferences;
  const auto& cleaner = fixture.cleaner;
  // Two lookups must give two different objects, here and for the bloc below. The types in between
  // are only checked to resolve.
  QVERIFY(registry.get<P2PRecommendationRepository>() != registry.get<P2PRecommendationRepository>());
  QVERIFY(registry.get<P2PRecommendationRemoteDataSource>());
  QVERIFY(registry.get<P2PRecommendationLocalDataSource>());
  QVERIFY(registry.get<ManageRecommendationsUseCase>());
  QVERIFY(registry.get<GetRecommendationsUseCase>());
  QVERIFY(registry.get<CreatePriceAlertUseCase>());
  QVERIFY(registry.get<P2PRecommendationsBloc>() != registry.get<P2PRecommendationsBloc>());

  // One user's recommendations are not served to the next.
  preferences->setString(kP2PRecommendationsKey, "[]");
  preferences->setString(kP2PRecommendationPreferencesKey, "{}");
  preferences->setInt(kP2PUnreadCountKey, 3);
  // A key that has nothing to do with P2P, to show that the cleaner removes the user's data and
  // not the whole store.
  preferences->setString("theme", "dark");
  QCOMPARE(test::await(cleaner->run()), 0);
  // Comparing the complete key list proves both halves: the three recommendation entries are gone
  // and the theme is kept.
  QCOMPARE(preferences->keys(), QStringList({"theme"}));
}
