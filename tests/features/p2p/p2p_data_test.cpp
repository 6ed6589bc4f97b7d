/*
 * Checks the P2P data layer on both sides: the remote data source against a loopback HTTP backend,
 * and the local one against an in-memory preferences store. Helper functions turn a task's value
 * or exception into one string, so that success and failure fit the same comparison or table
 * column. The cache tests follow each entry together with its time stamp, also when one of the two
 * writes fails. The last test goes through the service registry and the sign-out cleaner. Each
 * test builds its own server or store, so nothing carries over.
 */
#include "features/p2p/p2p_data_test.h"

#include <QTest>

#include "core/errors/exceptions.h"
#include "core/storage/in_memory_preferences_store.h"
#include "core/storage/json_entries.h"
#include "core/storage/user_data_cleaner.h"
#include "features/auth/backend_fixture.h"
#include "features/p2p/data/datasources/p2p_local_data_source.h"
#include "features/p2p/data/datasources/p2p_remote_data_source.h"
#include "features/p2p/p2p_fixtures.h"
#include "features/p2p/p2p_registrations.h"
#include "injection/service_registry.h"

using namespace qv;
using namespace qv::p2p;
using backend::Reply;

namespace {

struct P2PRemoteStack {
  // Declared first, since remote is built from its api; destruction runs the other way round.
  test::BackendFixture backend;
  std::shared_ptr<P2PRemoteDataSourceImpl> remote = std::make_shared<P2PRemoteDataSourceImpl>(backend.api);

  // The cast gives access to values(), which the in-memory store offers. It relies on
  // BackendFixture holding an InMemorySecureStore.
  P2PRemoteStack() { static_cast<InMemorySecureStore&>(*backend.secure).values().insert("access_token", "tok"); }
  ~P2PRemoteStack() {
    // Runs before the members are destroyed, so requests still under way can finish while client
    // and server exist.
    test::waitUntil([this] { return backend.api->requestsInFlight() == 0; });
  }
};

// "ok: <compact JSON>", or "Server: <message>" for a ServerException.
QString p2pRemoteOutcome(QCoro::Task<Json>&& task) {
  try {
    return "ok: " + jsonEntry::compactText(test::await(std::move(task)));
  } catch (const ServerException& e) {
    return "Server: " + e.message();
  } catch (const AppException& e) {
    // Other application errors get a prefix of their own, so a row expecting "Server: " cannot
    // pass on the message alone.
    return "App: " + e.message();
  }
}

// "none", "ok: <compact JSON>" or "Cache: <message>".
QString p2pCacheOutcome(QCoro::Task<std::optional<Json>>&& task) {
  try {
    const std::optional<Json> value = test::await(std::move(task));
    // A missing entry reads "none", which keeps it apart from a stored empty list, "ok: []".
    return value ? "ok: " + jsonEntry::compactText(*value) : QStringLiteral("none");
  } catch (const CacheException& e) {
    // Only cache errors become text; another exception leaves the helper and is not mistaken for
    // an outcome.
    return "Cache: " + e.message();
  }
}

// Counterpart for writes, which have no value: "ok" or "Cache: <message>".
QString p2pCacheWriteOutcome(QCoro::Task<void>&& task) {
  try {
    test::await(std::move(task));
    return QStringLiteral("ok");
  } catch (const CacheException& e) {
    return "Cache: " + e.message();
  }
}

// Refuses to save the stamps only.
class P2PStampRefusingStore : public InMemoryPreferencesStore {
 public:
  bool setValue(const QString& key, const PreferenceValue& value) override {
    // Values are saved as usual, so a cache write fails exactly between its value and its stamp.
    if (key.startsWith(kP2PTimestampKeyPrefix)) return false;
    return InMemoryPreferencesStore::setValue(key, value);
  }
};

}  // namespace

void P2PDataTest::remoteSendsEachRequest() {
  P2PRemoteStack stack;
  auto& server = stack.backend.server;
  const Json object{{"ok", true}};
  for (const char* path :
       {"/api/p2p/offer", "/api/p2p/trade", "/api/p2p/guided-matching", "/api/p2p/guided-matching/compare-prices"}) {
    // Both methods are registered for each path, though some paths are only read or only posted
    // to; the list of requests below shows which were used.
    server.on("GET", path, Reply::json(object));
    server.on("POST", path, Reply::json(object));
  }
  server.on("GET", "/api/p2p/offer/popularity", Reply::json(Json::array()));
  server.on("GET", "/api/p2p/payment-method", Reply::json(Json::array()));

  // Json keeps the order of insertion: "type" stays ahead of "currency" in the body that is
  // compared as text below.
  const Json offer{{"type", "SELL"}, {"currency", "BTC"}};
  const Json criteria{{"tradeType", "BUY"}, {"amount", 2}};
  const Json comparison{{"currency", "BTC"}};
  // Page and page size differ, so swapping them would show in the query.
  QCOMPARE(p2pRemoteOutcome(stack.remote->getOffers(3, 20, "createdAt", "desc")), "ok: {\"ok\":true}");
  QCOMPARE(p2pRemoteOutcome(stack.remote->getPopularOffers()), "ok: []");
  QCOMPARE(p2pRemoteOutcome(stack.remote->createOffer(offer)), "ok: {\"ok\":true}");
  QCOMPARE(p2pRemoteOutcome(stack.remote->getPaymentMethods()), "ok: []");
  QCOMPARE(p2pRemoteOutcome(stack.remote->getTrades(2, 20)), "ok: {\"ok\":true}");
  QCOMPARE(p2pRemoteOutcome(stack.remote->findMatches(criteria)), "ok: {\"ok\":true}");
  QCOMPARE(p2pRemoteOutcome(stack.remote->comparePrices(comparison)), "ok: {\"ok\":true}");

  QStringList sent;
  for (const auto& r : server.requests()) {
    // Writes a request as "METHOD path?query body", leaving out an empty query or body, so one
    // text comparison covers all its parts.
    sent << r.method + " " + r.path + (r.query.isEmpty() ? "" : "?" + r.query.toString()) +
                (r.body.isEmpty() ? "" : " " + QString::fromUtf8(r.body));
    QCOMPARE(r.header("authorization"), QByteArray("Bearer tok"));
  }
  // The comparison is strict about the order of calls, query parameters and JSON keys. In the
  // offers query the sorting comes before the paging.
  QCOMPARE(sent, QStringList({
                     "GET /api/p2p/offer?sortField=createdAt&sortOrder=desc&page=3&perPage=20",
                     "GET /api/p2p/offer/popularity",
                     R"(POST /api/p2p/offer {"type":"SELL","currency":"BTC"})",
                     "GET /api/p2p/payment-method",
                     "GET /api/p2p/trade?page=2&perPage=20",
                     R"(POST /api/p2p/guided-matching {"tradeType":"BUY","amount":2})",
                     R"(POST /api/p2p/guided-matching/compare-prices {"currency":"BTC"})",
                 }));
}

void P2PDataTest::listAnswers_data() {
  QTest::addColumn<Reply>("reply");
  QTest::addColumn<QString>("outcome");
  const Json two = Json::array({Json{{"id", "a"}}, Json{{"id", "b"}}});
  QTest::newRow("an array of two") << Reply::json(two) << R"(ok: [{"id":"a"},{"id":"b"}])";
  // A list may come bare or under "data"; both give the same result.
  QTest::newRow("two under data") << Reply::json(Json{{"data", two}}) << R"(ok: [{"id":"a"},{"id":"b"}])";
  // "items" is not looked into, so the two elements are lost and the answer counts as an empty
  // list, not as an error.
  QTest::newRow("two under items") << Reply::json(Json{{"items", two}}) << "ok: []";
  QTest::newRow("data an object") << Reply::json(Json{{"data", Json{{"id", "a"}}}}) << "ok: []";
  // List calls take a successful answer without a list as empty. The calls that expect an object
  // fail on an empty body instead.
  QTest::newRow("an empty body") << Reply::empty(200) << "ok: []";
  QTest::newRow("a text") << Reply::text("offers") << "ok: []";
  QTest::newRow("elements are handed on unchecked") << Reply::json(Json::array({1, "x"})) << R"(ok: [1,"x"])";
  // An error status is not turned into an empty list: 503 arrives as an exception with the
  // server's message.
  QTest::newRow("an error answer") << Reply::json(Json{{"message", "down"}}, 503) << "Server: down";
}

void P2PDataTest::listAnswers() {
  QFETCH(Reply, reply);
  QFETCH(QString, outcome);
  P2PRemoteStack stack;
  // Both list calls get the same reply and must give the same outcome, so each row tests two
  // methods.
  stack.backend.server.on("GET", "/api/p2p/offer/popularity", reply);
  stack.backend.server.on("GET", "/api/p2p/payment-method", reply);
  QCOMPARE(p2pRemoteOutcome(stack.remote->getPopularOffers()), outcome);
  QCOMPARE(p2pRemoteOutcome(stack.remote->getPaymentMethods()), outcome);
}

void P2PDataTest::failuresReachTheCallerAsServerExceptions_data() {
  QTest::addColumn<QString>("method");
  QTest::addColumn<QString>("path");
  QTest::addColumn<Reply>("reply");
  QTest::addColumn<QString>("outcome");
  // The mirror image of the list calls: here an array is the wrong shape and is rejected, although
  // the status is a success.
  QTest::newRow("offers: an array") << "GET"
                                    << "/api/p2p/offer" << Reply::json(Json::array({Json::object()}))
                                    << "Server: The answer is not a JSON object";
  // Without a message in the body the text comes from the status; the next row shows that a
  // message sent by the server wins over it.
  QTest::newRow("offers: 404") << "GET"
                               << "/api/p2p/offer" << Reply::empty(404) << "Server: Resource not found";
  QTest::newRow("trades: 404 with a message")
      << "GET"
      << "/api/p2p/trade" << Reply::json(Json{{"message", "No trades here"}}, 404) << "Server: No trades here";
  QTest::newRow("trades: an empty body") << "GET"
                                         << "/api/p2p/trade" << Reply::empty(200)
                                         << "Server: The answer is not a JSON object";
  // The body has "errors" but no "message", so the text for status 422 is used.
  QTest::newRow("create: 422") << "POST"
                               << "/api/p2p/offer" << Reply::json(Json{{"errors", Json::object()}}, 422)
                               << "Server: Validation failed";
  QTest::newRow("create: 401") << "POST"
                               << "/api/p2p/offer" << Reply::empty(401) << "Server: Unauthorized access";
  QTest::newRow("matches: 500") << "POST"
                                << "/api/p2p/guided-matching" << Reply::json(Json{{"message", "boom"}}, 500)
                                << "Server: boom";
  QTest::newRow("matches: a text") << "POST"
                                   << "/api/p2p/guided-matching" << Reply::text("fine")
                                   << "Server: The answer is not a JSON object";
  // No answer arrives at all, yet the caller still sees a ServerException, with a text about the
  // connection.
  QTest::newRow("compare: dropped") << "POST"
                                    << "/api/p2p/guided-matching/compare-prices" << Reply::dropConnection()
                                    << "Server: Cannot reach Quovana Dezivoz. Check your connection and try again.";
}

void P2PDataTest::failuresReachTheCallerAsServerExceptions() {
  QFETCH(QString, method);
  QFETCH(QString, path);
  QFETCH(Reply, reply);
  QFETCH(QString, outcome);
  P2PRemoteStack stack;
  // Registered before the task is created, because a QCoro task starts running when it is called.
  stack.backend.server.on(method.toLatin1(), path, reply);
  // The path picks the call, except for "/api/p2p/offer", which two calls share: GET reads offers,
  // and what is left for that path creates one.
  QCoro::Task<Json> task = path == "/api/p2p/offer" && method == "GET" ? stack.remote->getOffers(1, 20, "id", "desc")
                           : path == "/api/p2p/offer"                  ? stack.remote->createOffer(Json::object())
                           : path == "/api/p2p/trade"                  ? stack.remote->getTrades(1, 20)
                           : path == "/api/p2p/guided-matching"        ? stack.remote->findMatches(Json::object())
                                                                       : stack.remote->comparePrices(Json::object());
  // A task cannot be copied, so it is moved into the helper that awaits it.
  QCOMPARE(p2pRemoteOutcome(std::move(task)), outcome);
}

void P2PDataTest::cacheKeepsEntriesWithStamps() {
  auto store = std::make_shared<InMemoryPreferencesStore>();
  ManualClock clock(1500);  // 1970-01-01T00:00:01.5Z
  P2PLocalDataSourceImpl cache(store, clock);

  QCOMPARE(p2pCacheOutcome(cache.getCachedOffers("page_1")), "none");
  const Json offers = Json::array({test::p2pOfferJson("o1"), Json{{"id", "o2"}}});
  QCOMPARE(p2pCacheWriteOutcome(cache.cacheOffers("page_1", offers)), "ok");
  // One cached page takes two keys: the value and its stamp.
  QCOMPARE(store->keys().size(), 2);
  // The stamp's key is "p2p_timestamp_" followed by the whole key of the value, here
  // "p2p_offers_page_1". It holds the clock's time in milliseconds.
  QCOMPARE(store->getInt("p2p_timestamp_p2p_offers_page_1"), std::optional<qint64>(1500));
  QCOMPARE(store->getString("p2p_offers_page_1"), std::optional(jsonEntry::compactText(offers)));
  QCOMPARE(p2pCacheOutcome(cache.getCachedOffers("page_1")), "ok: " + jsonEntry::compactText(offers));
  // Pages are separate entries, so caching the first says nothing about the second.
  QCOMPARE(p2pCacheOutcome(cache.getCachedOffers("page_2")), "none");

  // Moved on so that the stamps below can be told from the first one, and to a time that is no
  // full second: 2999 must come back unrounded.
  clock.setNow(2999);
  const Json methods = Json::array({test::p2pPaymentMethodJson("a")});
  // Trades are cached as one object, so the pagination is kept along with the data.
  const Json trades{{"data", Json::array()}, {"pagination", Json{{"currentPage", 1}}}};
  QCOMPARE(p2pCacheWriteOutcome(cache.cachePaymentMethods(methods)), "ok");
  QCOMPARE(p2pCacheWriteOutcome(cache.cacheTradesList(trades)), "ok");
  QCOMPARE(p2pCacheOutcome(cache.getCachedPaymentMethods()), "ok: " + jsonEntry::compactText(methods));
  QCOMPARE(p2pCacheOutcome(cache.getCachedTradesList()), "ok: " + jsonEntry::compactText(trades));
  QCOMPARE(store->getInt("p2p_timestamp_p2p_payment_methods"), std::optional<qint64>(2999));
  // The trades entry is named "trades_list", without a "p2p_" of its own; the stamp's prefix is
  // put in front all the same.
  QCOMPARE(store->getInt("p2p_timestamp_trades_list"), std::optional<qint64>(2999));

  // A later write of the same entry wins; a stamp can be set for any time.
  QCOMPARE(p2pCacheWriteOutcome(cache.cacheOffers("page_1", Json::array())), "ok");
  QCOMPARE(p2pCacheOutcome(cache.getCachedOffers("page_1")), "ok: []");
  // One millisecond before the epoch: negative stamps are stored as they are. The given time is
  // used, not the clock's, and no entry "x" has to exist.
  const QDateTime earlier = QDateTime::fromMSecsSinceEpoch(-1);
  QCOMPARE(p2pCacheWriteOutcome(cache.setCacheTimestamp("x", earlier)), "ok");
  QCOMPARE(store->getInt("p2p_timestamp_x"), std::optional<qint64>(-1));
}

void P2PDataTest::cacheReadsGiveNoneOrTheirPrefix_data() {
  QTest::addColumn<QString>("entry");
  QTest::addColumn<QString>("stored");
  QTest::addColumn<QString>("outcome");
  QTest::newRow("offers: an object")
      << "offers"
      << R"({"id":"o1"})"
      << R"(Cache: Failed to get cached offers: type error: the entry "p2p_offers_k" holds object, expected a list)";
  // Text that cannot be parsed ends in the same exception type as a wrong shape; only the words
  // after "holds" differ.
  QTest::newRow("offers: not JSON")
      << "offers"
      << "[{"
      << R"(Cache: Failed to get cached offers: type error: the entry "p2p_offers_k" holds text that is not JSON, expected a list)";
  QTest::newRow("methods: an object")
      << "methods"
      << "{}"
      << R"(Cache: Failed to get cached payment methods: type error: the entry "p2p_payment_methods" holds object, expected a list)";
  // Trades expect the opposite shape from the other two reads: a list is the error here and an
  // object is accepted.
  QTest::newRow("trades: a list")
      << "trades"
      << "[]"
      << R"(Cache: Failed to get cached trades list: type error: the entry "trades_list" holds array, expected an object)";
  QTest::newRow("trades: an object") << "trades"
                                     << R"({"data":[]})"
                                     << R"(ok: {"data":[]})";
}

void P2PDataTest::cacheReadsGiveNoneOrTheirPrefix() {
  QFETCH(QString, entry);
  QFETCH(QString, stored);
  QFETCH(QString, outcome);
  auto store = std::make_shared<InMemoryPreferencesStore>();
  P2PLocalDataSourceImpl cache(store);
  // Offers add the caller's key to their prefix, so "k" is stored under "p2p_offers_k"; the other
  // two entries have fixed keys.
  const QString key = entry == "offers" ? "p2p_offers_k" : entry == "methods" ? "p2p_payment_methods" : "trades_list";
  // Called twice below, and each call has to start a new task, as a task is used up once it has
  // been moved and awaited.
  const auto read = [&] {
    return entry == "offers"    ? cache.getCachedOffers("k")
           : entry == "methods" ? cache.getCachedPaymentMethods()
                                : cache.getCachedTradesList();
  };
  QCOMPARE(p2pCacheOutcome(read()), "none");
  // Written straight into the store, past the cache's own writers, which is how a wrong shape gets
  // in. No stamp is written, and the "trades: an object" row still reads its value.
  store->setString(key, stored);
  QCOMPARE(p2pCacheOutcome(read()), outcome);
}

void P2PDataTest::cacheWriteFailuresNest() {
  auto stamps = std::make_shared<P2PStampRefusingStore>();
  P2PLocalDataSourceImpl cache(stamps);
  // Each layer puts its own prefix in front: cacheOffers, then setCacheTimestamp, then the store's
  // message. The caller's "K" keeps its case.
  QCOMPARE(
      p2pCacheWriteOutcome(cache.cacheOffers("K", Json::array())),
      R"(Cache: Failed to cache offers: Failed to set cache timestamp: the preferences store could not save "p2p_timestamp_p2p_offers_K")");
  // The value written before the stamp failed stays written.
  QCOMPARE(stamps->keys(), QStringList{"p2p_offers_K"});
  QCOMPARE(
      p2pCacheWriteOutcome(cache.cacheTradesList(Json::object())),
      R"(Cache: Failed to cache trades list: Failed to set cache timestamp: the preferences store could not save "p2p_timestamp_trades_list")");

  auto full = std::make_shared<InMemoryPreferencesStore>();
  // Now the value itself cannot be saved. The message has no part about the stamp, because the
  // write stops before reaching it.
  full->failWrites = true;
  P2PLocalDataSourceImpl refusing(full);
  QCOMPARE(p2pCacheWriteOutcome(refusing.cachePaymentMethods(Json::array())),
           R"(Cache: Failed to cache payment methods: the preferences store could not save "p2p_payment_methods")");
  // Called directly, setCacheTimestamp adds its prefix only once, without the outer one of a cache
  // method.
  QCOMPARE(
      p2pCacheWriteOutcome(refusing.setCacheTimestamp("p2p_payment_methods", QDateTime::currentDateTimeUtc())),
      R"(Cache: Failed to set cache timestamp: the preferences store could not save "p2p_timestamp_p2p_payment_methods")");
  QVERIFY(full->keys().isEmpty());
}

void P2PDataTest::registrationsBuildAnewAtEveryLookup() {
  test::BackendFixture backend;
  ServiceRegistry registry;
  registry.registerFactory<ApiClient>([&] { return backend.api; });
  // One store serves the registry, the cleaner and the cache below, so sign-out works on the
  // entries written here.
  auto preferences = std::make_shared<InMemoryPreferencesStore>();
  registry.registerFactory<PreferencesStore>([preferences] { return preferences; });
  auto cleaner = std::make_shared<UserDataCleaner>(preferences, std::make_shared<InMemorySecureStore>());
  registry.registerLazySingleton<UserDataCleaner>([cleaner] { return cleaner; });
  registerP2P(registry);
  // Held until the comparisons below; a second object therefore cannot turn up at the same address
  // by reuse of memory.
  const auto remote = registry.get<P2PRemoteDataSource>();
  const auto local = registry.get<P2PLocalDataSource>();
  QVERIFY(dynamic_cast<P2PRemoteDataSourceImpl*>(remote.get()));
  QVERIFY(dynamic_cast<P2PLocalDataSourceImpl*>(local.get()));
  QVERIFY(registry.get<P2PRemoteDataSource>() != remote);
  QVERIFY(registry.get<P2PLocalDataSource>() != local);

  // Sign-out removes the P2P caches and their stamps, and nothing else.
  ManualClock clock;
  P2PLocalDataSourceImpl cache(preferences, clock);
  test::await(cache.cachePaymentMethods(Json::array()));
  test::await(cache.cacheOffers("page_1", Json::array()));
  test::await(cache.cacheTradesList(Json::object()));
  preferences->setString("p2p_unrelated", "kept");
  preferences->setString("theme", "dark");
  // Three cached entries with a stamp each make six keys, and the two unrelated ones make eight.
  QCOMPARE(preferences->keys().size(), 8);
  QCOMPARE(test::await(cleaner->run()), 0);
  QStringList left = preferences->keys();
  // Sorted so that the comparison does not depend on the order in which the store lists its keys.
  left.sort();
  // "p2p_unrelated" stays although it starts with "p2p_", so the cleaner must not go by that
  // prefix alone.
  QCOMPARE(left, QStringList({"p2p_unrelated", "theme"}));
}
