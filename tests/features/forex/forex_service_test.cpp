/*
 * Drives the forex service through a real API client against a loopback HTTP server, so the tests
 * check both the records read and the exact requests sent. A fresh server, configuration, client,
 * manual clock and service are built before each test or data row and taken down after it. A test
 * first scripts answers, either standing ones or queued ones that are used once and come first,
 * then awaits service calls, then inspects the recorded requests. Trade actions add idempotency
 * keys, whose sharing, reuse and expiry are checked by delaying answers and by moving the manual
 * clock.
 */
#include "features/forex/forex_service_test.h"

#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QTest>
#include <chrono>
#include <stdexcept>

#include "backend/loopback_backend.h"
#include "core/config/app_config.h"
#include "core/errors/exceptions.h"
#include "core/network/api_client.h"
#include "core/storage/in_memory_secure_store.h"
#include "core/time/clock.h"
#include "features/forex/data/services/forex_bulk_close.h"
#include "features/forex/data/services/forex_service.h"
#include "features/forex/forex_registrations.h"
#include "injection/service_registry.h"
#include "support/hostile_input.h"
#include "support/test_support.h"

using namespace qv;
using backend::LoopbackBackend;
using backend::RecordedRequest;
using backend::Reply;

namespace {

// The first group is greedy and may hold colons itself; the anchored end forces the last two
// groups to be plain numbers. So "mobile:close:p1:1700000000000000:42" splits into "close:p1", the
// microsecond stamp and 42.
const QRegularExpression kKeyShape(QStringLiteral(R"(^mobile:(.+):(\d+):(\d+)$)"));

// Real time in microseconds since the epoch, the unit of the key's first number. Reading it before
// and after a call brackets the stamp that the call put into its key.
qint64 nowMicros() {
  using namespace std::chrono;
  return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

// Works for requests that carry the key in a JSON body. A cancel has an empty body and sends its
// key as a header, so its test reads the header instead.
QString keyOf(const RecordedRequest& r) {
  return json::text(json::find(r.json(), "idempotencyKey"));
}

// A market BUY of 0.1 EURUSD on account "a1".
ForexOrderRequest marketOrder() {
  // The price, stop-loss and take-profit are left out and stay empty. Designated initializers must
  // follow the order in which the struct declares its fields.
  return ForexOrderRequest{.accountId = QStringLiteral("a1"),
                           .symbol = QStringLiteral("EURUSD"),
                           .side = QStringLiteral("BUY"),
                           .type = QStringLiteral("MARKET"),
                           .lots = 0.1};
}

// Runs the event loop until every task of the list completed.
template <class T>
void awaitAll(std::vector<QCoro::Task<T>>& tasks) {
  // QCoro tasks start running when they are created, so the requests already overlap by the time
  // this loop begins; awaiting them in turn does not make them run in turn. Each task is moved
  // out, so the list holds only spent tasks afterwards.
  for (auto& task : tasks) test::await(std::move(task));
}

}  // namespace

// Defined here, where the types behind the pointers are complete: std::unique_ptr cannot destroy
// an object whose type is only forward-declared.
ForexServiceTest::ForexServiceTest() = default;
ForexServiceTest::~ForexServiceTest() = default;

// Qt Test calls this before each test function and again before each data row, so recorded
// requests, queued answers and held keys never leak from one row to the next.
void ForexServiceTest::init() {
  // The server has to be started first, because its address goes into the configuration written
  // below.
  server_ = std::make_unique<LoopbackBackend>();
  QVERIFY(server_->start());
  // The configuration is static state shared by the whole process, so it is cleared before this
  // row's address is set. Both the main and the fallback address name the same server, so a
  // request sent to either one is recorded here.
  AppConfig::resetForTesting();
  AppConfig::initialize(test::writeTempConfig(
      Json{{"baseUrl", json::toStd(server_->baseUrl())}, {"fallbackBaseUrl", json::toStd(server_->baseUrl())}}));
  client_ =
      std::make_shared<ApiClient>(std::make_shared<QNetworkAccessManager>(), std::make_shared<InMemorySecureStore>());
  // Starts at the current time and is moved by the tests with advance(), which lets them step over
  // minutes without waiting.
  clock_ = std::make_unique<ManualClock>(QDateTime::currentMSecsSinceEpoch());
  service_ = std::make_unique<ForexService>(client_, *clock_);
}

void ForexServiceTest::cleanup() {
  // The service is destroyed before the client and the clock it works with. It refers to the clock
  // rather than to a copy, since advancing clock_ later changes how it treats its keys.
  service_.reset();
  client_.reset();
  server_.reset();
  clock_.reset();
  AppConfig::resetForTesting();
}

// ---- Reads ---------------------------------------------------------------------------

void ForexServiceTest::listsAccountsMarketsStatusesPositionsOrders() {
  // The bare 5 among the accounts is no object and is dropped, so two accounts remain.
  server_->on("GET", "/api/forex/account",
              Reply::json(json::parse(R"({"data": [{"id": "a1", "type": "LIVE"}, 5, {"id": "a2"}]})")));
  server_->on("GET", "/api/forex/market",
              Reply::json(json::parse(R"({"data": [{"symbol": "EURUSD", "digits": 5}, {"symbol": "XAUUSD"}]})")));
  server_->on("GET", "/api/forex/market/status", Reply::json(json::parse(R"({"data": {"isOpen": true}})")));
  // Both keys hold a list here; "positions" is read and "data" is ignored, which is why p1 and not
  // x is expected below.
  server_->on("GET", "/api/forex/trade/positions",
              Reply::json(json::parse(R"({"positions": [{"id": "p1", "lots": 0.1}], "data": [{"id": "x"}]})")));
  // Here "orders" holds an object instead of a list, so the reader passes over it and takes the
  // list under "data".
  server_->on("GET", "/api/forex/trade/orders",
              Reply::json(json::parse(R"({"orders": {"id": "x"}, "data": [{"id": "o1", "type": "LIMIT"}]})")));

  const auto accounts = test::await(service_->listAccounts());
  QCOMPARE(accounts.size(), 2);
  QCOMPARE(accounts[0].id, QStringLiteral("a1"));
  QVERIFY(!accounts[0].isDemo());

  const auto markets = test::await(service_->listMarkets(QStringLiteral("a1")));
  QCOMPARE(markets.size(), 2);
  QCOMPARE(markets[1].symbol, QStringLiteral("XAUUSD"));
  // Leaving the account out and passing an empty one must look the same on the wire: no query at
  // all, not an empty accountId.
  test::await(service_->listMarkets());
  test::await(service_->listMarkets(QString()));
  const auto marketRequests = server_->requestsTo("/api/forex/market");
  QCOMPARE(marketRequests[0].query.queryItemValue("accountId"), QStringLiteral("a1"));
  QVERIFY(marketRequests[1].query.isEmpty());
  QVERIFY(marketRequests[2].query.isEmpty());

  // The symbol is trimmed and put in upper case, while the category is only trimmed. A category of
  // nothing but blanks is left out of the query, as the second call shows.
  const auto status = test::await(service_->getMarketStatus(QStringLiteral(" eurusd "), QStringLiteral(" forex ")));
  QVERIFY(status.isOpen);
  test::await(service_->getMarketStatus(QStringLiteral("xauusd"), QStringLiteral("  ")));
  const auto statusRequests = server_->requestsTo("/api/forex/market/status");
  QCOMPARE(statusRequests[0].query.queryItemValue("symbol"), QStringLiteral("EURUSD"));
  QCOMPARE(statusRequests[0].query.queryItemValue("category"), QStringLiteral("forex"));
  QVERIFY(!statusRequests[1].query.hasQueryItem("category"));

  const auto positions = test::await(service_->listPositions(QStringLiteral("a1"), QStringLiteral("OPEN")));
  QCOMPARE(positions.size(), 1);
  QCOMPARE(positions[0].id, QStringLiteral("p1"));
  const auto positionQuery = server_->requestsTo("/api/forex/trade/positions")[0].query;
  QCOMPARE(positionQuery.queryItemValue("accountId"), QStringLiteral("a1"));
  QCOMPARE(positionQuery.queryItemValue("status"), QStringLiteral("OPEN"));

  const auto orders = test::await(service_->listOrders(QStringLiteral("a1"), QStringLiteral("OPEN")));
  QCOMPARE(orders.size(), 1);
  QCOMPARE(orders[0].type, QStringLiteral("LIMIT"));
  test::await(service_->listOrders(QStringLiteral("a1")));
  const auto orderRequests = server_->requestsTo("/api/forex/trade/orders");
  QCOMPARE(orderRequests[0].query.queryItemValue("status"), QStringLiteral("OPEN"));
  QVERIFY(!orderRequests[1].query.hasQueryItem("status"));

  // A failed read is the client's exception.
  server_->enqueue("GET", "/api/forex/account", Reply::json(Json{{"message", "down"}}, 500));
  QVERIFY_THROWS_EXCEPTION(AppException, test::await(service_->listAccounts()));
}

// Each row gives an answer body, the account ids that should be read from it, and whether the read
// should throw a FormatException instead.
void ForexServiceTest::accountRows_data() {
  QTest::addColumn<QByteArray>("body");
  QTest::addColumn<QStringList>("ids");
  QTest::addColumn<bool>("refused");
  QTest::newRow("list") << QByteArray(R"([{"id": "a"}, {"id": "b"}])") << QStringList({"a", "b"}) << false;
  // A "data" value other than null ends the search for the list even when it is an object without
  // one: {"x": 1} yields no accounts, and the "items" beside it are not consulted. A null "data"
  // counts as absent, so the search goes on, as a later row shows.
  QTest::newRow("data present but no list hides items")
      << QByteArray(R"({"data": {"x": 1}, "items": [{"id": "a"}]})") << QStringList() << false;
  QTest::newRow("items") << QByteArray(R"({"items": [{"id": "a"}]})") << QStringList({"a"}) << false;
  QTest::newRow("null data skipped") << QByteArray(R"({"data": null, "accounts": [{"id": "a"}, {"id": "b"}]})")
                                     << QStringList({"a", "b"}) << false;
  // No list at all: an unreadable answer reaches us as its text and is refused,
  // not read as "no accounts".
  QTest::newRow("text body") << QByteArray(R"("oops")") << QStringList() << true;
  // Ids are text, numbers read as their text; an account no request could name is
  // left out, and an answer of nothing else is refused, not read as "no accounts".
  QTest::newRow("number ids") << QByteArray(R"({"data": [{"id": 1001}, {"id": "a"}]})") << QStringList({"1001", "a"})
                              << false;
  // Null, an object, blanks, a boolean and a list are not usable as ids, and "accountId" does not
  // stand in for a missing "id". Of the seven entries only "a" is left.
  QTest::newRow("unusable ids left out")
      << QByteArray(
             R"({"data": [{"id": null}, {"id": {"$oid": "5f1"}}, {"id": "  "}, {"id": true}, {"id": ["a"]}, {"accountId": "1001"}, {"id": "a"}]})")
      << QStringList({"a"}) << false;
  QTest::newRow("only unusable ids") << QByteArray(R"({"data": [{"id": null}, {"id": {"$oid": "5f1"}}]})")
                                     << QStringList() << true;
  // An empty list is a valid answer of no accounts. The refusal above needs entries that were all
  // unusable.
  QTest::newRow("empty list") << QByteArray(R"({"data": []})") << QStringList() << false;
}

void ForexServiceTest::accountRows() {
  QFETCH(QByteArray, body);
  QFETCH(QStringList, ids);
  QFETCH(bool, refused);
  server_->on("GET", "/api/forex/account", Reply::json(json::parse(body)));
  // A refused row ends here, since there are no ids to compare once the read has thrown.
  if (refused) {
    QVERIFY_THROWS_EXCEPTION(FormatException, test::await(service_->listAccounts()));
    return;
  }
  QStringList read;
  for (const ForexAccount& a : test::await(service_->listAccounts())) read.append(a.id);
  QCOMPARE(read, ids);
}

// Unlike the account reader, this one also searches inside nested objects. Each row pairs an
// answer with the number of ledger rows it should give.
void ForexServiceTest::ledgerRows_data() {
  QTest::addColumn<QByteArray>("body");
  QTest::addColumn<int>("count");
  QTest::newRow("nested items") << QByteArray(R"({"data": {"items": [{"id": 1}]}})") << 1;
  // A list ends the search even when it is empty, so the row under "data" is not counted.
  QTest::newRow("empty items list wins") << QByteArray(R"({"items": [], "data": [{"id": 1}]})") << 0;
  // "items" is an object whose own search finds nothing, because "rows" is not a key that is
  // looked up. The search then moves on to "transactions", where the bare 2 is dropped and two
  // rows remain.
  QTest::newRow("empty nested object moves on")
      << QByteArray(R"({"items": {"rows": []}, "transactions": [{"id": 1}, 2, {"id": 3}]})") << 2;
  QTest::newRow("top-level list") << QByteArray(R"([{"id": 1}, {"id": 2}])") << 2;
  QTest::newRow("nothing") << QByteArray(R"({"rows": [{"id": 1}]})") << 0;
  QByteArray deep = R"({"items": [{"id": 1}]})";
  // Wraps the body from the inside out, one "data" object per turn, so the list ends up below 200
  // of them and must still be found.
  for (int i = 0; i < 200; ++i) deep = R"({"data": )" + deep + "}";
  QTest::newRow("200 objects deep") << deep << 1;
}

void ForexServiceTest::ledgerRows() {
  QFETCH(QByteArray, body);
  QFETCH(int, count);
  server_->on("GET", "/api/forex/transaction", Reply::json(json::parse(body)));
  QCOMPARE(test::await(service_->listForexTransactions(QString(), 100)).size(), count);
  const auto query = server_->requestsTo("/api/forex/transaction")[0].query;
  // queryItemValue gives an empty string for a missing parameter too, so presence is checked
  // separately. Here an empty account is sent as an empty parameter, whereas listMarkets leaves it
  // out.
  QVERIFY(query.hasQueryItem("forexAccountId"));
  QCOMPARE(query.queryItemValue("forexAccountId"), QString());
  QCOMPARE(query.queryItemValue("page"), QStringLiteral("1"));
  QCOMPARE(query.queryItemValue("perPage"), QStringLiteral("100"));
  QCOMPARE(query.queryItemValue("sortField"), QStringLiteral("createdAt"));
  QCOMPARE(query.queryItemValue("sortOrder"), QStringLiteral("DESC"));
}

// A spoofed or broken backend answering 100,000 levels deep: a clear failure, and
// the next answer reads as usual.
void ForexServiceTest::deeplyNestedAnswersFailClearly() {
  // Sent as raw text, so the test itself never has to build a JSON tree 100,000 levels deep.
  const QByteArray deep = test::nestedJson(100'000, R"({"data":[{"id":"a","x":)", "}]}");
  server_->enqueue("GET", "/api/forex/account", Reply::text(deep));
  server_->enqueue("GET", "/api/forex/market", Reply::text(deep));
  server_->enqueue("GET", "/api/forex/transaction", Reply::text(deep));
  // Generic because the three calls return tasks of different types. It gives false when nothing
  // is thrown or the message differs; an exception of another type passes through and fails the
  // test.
  const auto expectRefused = [](auto task) {
    try {
      test::await(std::move(task));
    } catch (const FormatException& e) {
      return e.message() == QStringLiteral("The server's answer was nested too deeply");
    }
    return false;
  };
  QVERIFY(expectRefused(service_->listAccounts()));
  QVERIFY(expectRefused(service_->listMarkets()));
  QVERIFY(expectRefused(service_->listForexTransactions(QString(), 10)));
  // The queued answer for this path was used up above, so the same service and client now get a
  // normal one. This shows that the refusal left nothing behind that would spoil later reads.
  server_->on("GET", "/api/forex/account", Reply::json(Json{{"data", Json::array({Json{{"id", "a1"}}})}}));
  QCOMPARE(test::await(service_->listAccounts()).size(), 1);
}

// Positions and orders answers past a few hundred kilobytes are read on a worker
// thread: each answer, padded with blanks past that size, reads as it does small
// (the same records, or the same failure), and the positions read are the expected ones.
void ForexServiceTest::largePositionAndOrderAnswersReadAsSmallOnes_data() {
  // Each body is sent to both the positions and the orders endpoint. The last column describes the
  // positions only: their ids joined by blanks, empty when none are read, or the message of the
  // failure.
  QTest::addColumn<QByteArray>("body");
  QTest::addColumn<int>("status");
  QTest::addColumn<QString>("positions");  // ids read, or the failure's message
  QTest::newRow("list") << QByteArray(R"([{"id":"p1","lots":"0.5","stopLoss":"1.1","openedAt":1700000000000},)"
                                      R"(5,null,{"id":"p2","status":"CLOSED","closedAt":"2024-01-02T03:04:05Z"}])")
                        << 200 << "p1 p2";
  // The positions reader prefers "positions" and gets p1. The orders reader is sent the same body,
  // and whatever it makes of it must not change with the size of the answer.
  QTest::newRow("positions first") << QByteArray(R"({"positions":[{"id":"p1"}],"data":[{"id":"x"},{"id":"y"}]})") << 200
                                   << "p1";
  QTest::newRow("positions not a list")
      << QByteArray(R"({"positions":{"id":"x"},"data":[{"id":"p1","accountId":7},{"id":"p2"}]})") << 200 << "p1 p2";
  QTest::newRow("orders' own keys") << QByteArray(R"({"orders":[{"id":"o1","type":"LIMIT","price":"1.2"}]})") << 200
                                    << "";
  // A number as id is read as its text, "12". Lots that are no number and an entry price that is a
  // list do not cost the record: the position is still read.
  QTest::newRow("odd values") << QByteArray(R"({"data":[{"id":12,"lots":"x","entryPrice":[1],"leverage":"100"}]})")
                              << 200 << "12";
  QTest::newRow("not JSON") << QByteArray("<html>busy</html>") << 200 << "";
  QTest::newRow("cut off") << QByteArray(R"({"data":[{"id":"p1")") << 200 << "";
  QTest::newRow("server error") << QByteArray(R"({"message":"Server down"})") << 500 << "Server down";
  // Refused at 300 levels, while the ledger test reads a list below 200.
  QTest::newRow("nested too deeply") << test::nestedJson(300, R"({"data":)", "}") << 200
                                     << "The server's answer was nested too deeply";
  // An answer with too many entries fails as a whole instead of being cut short. This row has
  // 50,001 empty objects and the next a million; both must end with the same message.
  QTest::newRow("one past the cap") << test::listOfItems(50'001, "{}", R"({"data":)", "}") << 200
                                    << "The server's answer held too many items";
  QTest::newRow("a million") << test::listOfItems(1'000'000, "{}", R"({"data":)", "}") << 200
                             << "The server's answer held too many items";
}

void ForexServiceTest::largePositionAndOrderAnswersReadAsSmallOnes() {
  QFETCH(QByteArray, body);
  QFETCH(int, status);
  QFETCH(QString, positions);
  // The failure's kind and message, or none.
  const auto failure = [](auto task) -> std::optional<QStringList> {
    try {
      test::await(std::move(task));
    } catch (const AppException& e) {
      return QStringList{e.message(), QString::fromLatin1(typeid(e).name())};
    }
    return std::nullopt;
  };
  // First the positions' ids (or the failure's message), then all that was read.
  const auto positionsAnswering = [&](const QByteArray& answer) {
    server_->enqueue("GET", "/api/forex/trade/positions", Reply::text(answer, status));
    return service_->listPositions("a1", "OPEN");
  };
  const auto ordersAnswering = [&](const QByteArray& answer) {
    server_->enqueue("GET", "/api/forex/trade/orders", Reply::text(answer, status));
    return service_->listOrders("a1");
  };
  // Turns one answer into a list of strings that can be compared as a whole. The first entry is
  // the ids or the failure's message, which the test checks against the table.
  const auto read = [&](const QByteArray& answer) {
    // The positions are asked for twice: once to learn whether the call fails, and again below for
    // the records, because awaiting a task uses it up.
    if (const auto failed = failure(positionsAnswering(answer))) {
      // The orders are still tried when positions fail, and a marker stands for success. So a size
      // that made only one of the two calls fail would show up as a difference.
      return *failed + failure(ordersAnswering(answer)).value_or(QStringList{"orders read"});
    }
    QStringList ids;
    QStringList out;
    for (const ForexPosition& p : test::await(positionsAnswering(answer))) {
      ids << p.id;
      // The whole record is dumped, so a difference in a field that has no check of its own also
      // shows.
      out << json::toQString(p.toJson().dump());
    }
    for (const ForexOrder& o : test::await(ordersAnswering(answer))) {
      // Orders are compared through seven chosen fields. A missing price is written as "none",
      // which keeps it distinct from a price of 0.
      out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                 .arg(o.id, o.symbol, o.side, o.type, o.status)
                 .arg(o.lots)
                 .arg(o.price ? QString::number(*o.price) : QStringLiteral("none"));
    }
    return QStringList{ids.join(u' ')} + out;
  };
  const QStringList small = read(body);
  QCOMPARE(small.first(), positions);
  // Adds 307,200 trailing blanks. White space after a JSON value has no meaning, so only the size
  // changes, and broken or cut-off bodies must also fail as their small forms do.
  QCOMPARE(read(body + QByteArray(300 * 1024, ' ')), small);
}

// An object under "data" is unwrapped and a plain object is returned as it is, extra keys
// included. An answer that is no object, or a lost connection, gives isHalted false; this read
// does not throw to its caller.
void ForexServiceTest::haltStatusFallsBack() {
  const QString path = QStringLiteral("/api/forex/trading-halt/status");
  server_->enqueue("GET", path, Reply::json(json::parse(R"({"data": {"isHalted": true}})")));
  QCOMPARE(test::await(service_->getTradingHaltStatus()).dump(), std::string(R"({"isHalted":true})"));
  server_->enqueue("GET", path, Reply::json(json::parse(R"({"isHalted": true, "reason": "x"})")));
  QCOMPARE(test::await(service_->getTradingHaltStatus()).dump(), std::string(R"({"isHalted":true,"reason":"x"})"));
  server_->enqueue("GET", path, Reply::json(json::parse(R"([1])")));
  QCOMPARE(test::await(service_->getTradingHaltStatus()).dump(), std::string(R"({"isHalted":false})"));
  server_->enqueue("GET", path, Reply::dropConnection());
  QCOMPARE(test::await(service_->getTradingHaltStatus()).dump(), std::string(R"({"isHalted":false})"));
}

void ForexServiceTest::createAccountDefaults() {
  // The answer is a list, so no account can be read from it. The call still returns a record, with
  // type, status and currency filled in.
  server_->enqueue("POST", "/api/forex/account/create", Reply::json(json::parse(R"(["not", "an", "object"])")));
  const auto account = test::await(service_->createAccount(QString(), QStringLiteral("DEMO")));
  QCOMPARE(account.type, QStringLiteral("DEMO"));
  QCOMPARE(account.status, QStringLiteral("ACTIVE"));
  QCOMPARE(account.currency, QStringLiteral("USD"));
  // The empty group is sent as "" and not left out. Json keeps the order of its keys, so comparing
  // the dumped text checks their order too.
  QCOMPARE(server_->requestsTo("/api/forex/account/create")[0].json().dump(),
           std::string(R"({"groupId":"","type":"DEMO"})"));
  server_->enqueue("POST", "/api/forex/account/create",
                   Reply::json(json::parse(R"({"data": {"id": "n1", "type": "LIVE"}})")));
  QCOMPARE(test::await(service_->createAccount(QStringLiteral("g1"), QStringLiteral("LIVE"))).id, QStringLiteral("n1"));
}

// ---- Trade actions -------------------------------------------------------------------

void ForexServiceTest::overlappingClosesShareOneRequest() {
  const QString path = QStringLiteral("/api/forex/trade/positions/close");
  // The delay of 150 ms keeps the first request open while the second call is made. Without it the
  // first could finish early, and the second would rightly send a request of its own.
  server_->on("POST", path, Reply::json(json::parse(R"({"data": {"closed": "p1"}})")).after(150));
  const qint64 before = nowMicros();
  auto first = service_->closePosition(QStringLiteral("a1"), QStringLiteral("p1"));
  auto second = service_->closePosition(QStringLiteral("a1"), QStringLiteral("p1"));
  // Both callers get the contents of "data", not the wrapper around it.
  QCOMPARE(test::await(std::move(first)).dump(), std::string(R"({"closed":"p1"})"));
  QCOMPARE(test::await(std::move(second)).dump(), std::string(R"({"closed":"p1"})"));
  QCOMPARE(server_->countTo(path), 1);

  const auto sent = server_->requestsTo(path)[0];
  QCOMPARE(test::jsonKeys(sent.json()), (std::vector<std::string>{"idempotencyKey", "accountId", "positionId"}));
  const auto match = kKeyShape.match(keyOf(sent));
  QVERIFY2(match.hasMatch(), qPrintable(keyOf(sent)));
  // The action word and the position id form the front of the key, so closing another position or
  // doing something else to this one gives another key.
  QCOMPARE(match.captured(1), QStringLiteral("close:p1"));
  const qint64 micros = match.captured(2).toLongLong();
  QVERIFY(micros >= before && micros <= nowMicros());
  bool ok = false;
  // The last number has to be below 2 to the power of 32. A failed conversion returns 0, which
  // would pass that comparison, so ok is tested as well; && guarantees that it is read after the
  // conversion has set it.
  QVERIFY(match.captured(3).toULongLong(&ok) < 4'294'967'296ULL && ok);

  // A later close is a new request with a new key.
  test::await(service_->closePosition(QStringLiteral("a1"), QStringLiteral("p1")));
  QCOMPARE(server_->countTo(path), 2);
  QVERIFY(keyOf(server_->requestsTo(path)[1]) != keyOf(sent));
}

void ForexServiceTest::joinedCallersShareTheFailure() {
  const QString path = QStringLiteral("/api/forex/trade/positions/close");
  // Only one failing answer is queued. If the second call sent its own request, the count below
  // would be 2 and it would not see this message.
  server_->enqueue("POST", path, Reply::json(Json{{"message", "Market closed"}}, 400).after(150));
  auto first = service_->closePosition(QStringLiteral("a1"), QStringLiteral("p9"));
  auto second = service_->closePosition(QStringLiteral("a1"), QStringLiteral("p9"));
  QString firstMessage, secondMessage;
  // Each task is awaited in a block of its own, since the first one throwing must not keep the
  // second from being awaited.
  try {
    test::await(std::move(first));
  } catch (const AppException& e) {
    firstMessage = e.message();
  }
  try {
    test::await(std::move(second));
  } catch (const AppException& e) {
    secondMessage = e.message();
  }
  QCOMPARE(firstMessage, QStringLiteral("Market closed"));
  QCOMPARE(secondMessage, firstMessage);
  QCOMPARE(server_->countTo(path), 1);

  // A failure ends the shared request just as a success does. The 400 was an answer, so the next
  // close is sent anew with a new key.
  server_->on("POST", path, Reply::json(Json{{"ok", true}}));
  test::await(service_->closePosition(QStringLiteral("a1"), QStringLiteral("p9")));
  QCOMPARE(server_->countTo(path), 2);
  QVERIFY(keyOf(server_->requestsTo(path)[1]) != keyOf(server_->requestsTo(path)[0]));
}

void ForexServiceTest::bulkCloseKeySortsIdsBodyKeepsOrder() {
  const QString path = QStringLiteral("/api/forex/trade/positions/bulk-close");
  server_->on("POST", path, Reply::json(Json{{"message", "ok"}}).after(150));
  std::vector<QCoro::Task<Json>> calls;
  // The first two calls name the same positions in a different order and become one request. The
  // third has the same ids on another account and must stay separate, which makes two requests in
  // all.
  calls.push_back(service_->bulkClosePositions(QStringLiteral("a1"), {"b", "a"}));
  calls.push_back(service_->bulkClosePositions(QStringLiteral("a1"), {"a", "b"}));
  calls.push_back(service_->bulkClosePositions(QStringLiteral("a2"), {"a", "b"}));  // another account
  awaitAll(calls);
  QCOMPARE(server_->countTo(path), 2);
  const auto sent = server_->requestsTo(path)[0];
  // The body keeps the ids as the first caller gave them, b before a, although the key lists them
  // sorted as "a,b". Sorting in the key alone is what lets both orders of the same ids match.
  QCOMPARE(
      sent.json().dump(),
      Json({{"idempotencyKey", json::toStd(keyOf(sent))}, {"accountId", "a1"}, {"positionIds", {"b", "a"}}}).dump());
  QVERIFY(keyOf(sent).startsWith(QStringLiteral("mobile:bulk-close:a1:a,b:")));
}

// All three actions use the id "x" and overlap for 150 ms. They must not be joined: a cancel that
// was handed the answer to a close would never reach the server.
void ForexServiceTest::differentActionWordsDoNotBlock() {
  server_->on("POST", "/api/forex/trade/positions/close", Reply::json(Json::object()).after(150));
  server_->on("POST", "/api/forex/trade/positions/modify", Reply::json(Json::object()).after(150));
  server_->on("DELETE", "/api/forex/trade/orders/x", Reply::json(Json::object()).after(150));
  auto close = service_->closePosition(QStringLiteral("a1"), QStringLiteral("x"));
  auto modify = service_->modifyPosition(QStringLiteral("a1"), QStringLiteral("x"), 1.1, std::nullopt);
  auto cancel = service_->cancelOrder(QStringLiteral("x"));
  test::await(std::move(close));
  test::await(std::move(modify));
  test::await(std::move(cancel));
  QCOMPARE(server_->countTo("/api/forex/trade/positions/close"), 1);
  QCOMPARE(server_->countTo("/api/forex/trade/positions/modify"), 1);
  QCOMPARE(server_->countTo("/api/forex/trade/orders/x"), 1);
}

void ForexServiceTest::cancelSendsIdempotencyHeader() {
  const QString path = QStringLiteral("/api/forex/trade/orders/o7");
  server_->on("DELETE", path, Reply::json(Json{{"ok", true}}).after(150));
  auto first = service_->cancelOrder(QStringLiteral("o7"));
  auto second = service_->cancelOrder(QStringLiteral("o7"));
  test::await(std::move(first));
  test::await(std::move(second));
  QCOMPARE(server_->countTo(path), 1);
  const auto sent = server_->requestsTo(path)[0];
  QCOMPARE(sent.method, QByteArray("DELETE"));
  // The key goes into a header because this DELETE has no body to hold it. It has the same shape
  // as the keys in bodies, and overlapping cancels share a request as closes do.
  QVERIFY(sent.body.isEmpty());
  const QString key = QString::fromUtf8(sent.header("idempotency-key"));
  const auto match = kKeyShape.match(key);
  QVERIFY2(match.hasMatch(), qPrintable(key));
  QCOMPARE(match.captured(1), QStringLiteral("cancel-order:o7"));

  // The earlier cancels have been answered, so this is a fresh request that takes the queued 404,
  // which arrives as a NotFoundException.
  server_->enqueue("DELETE", path, Reply::json(Json{{"message", "gone"}}, 404));
  QVERIFY_THROWS_EXCEPTION(NotFoundException, test::await(service_->cancelOrder(QStringLiteral("o7"))));
}

// An order that got no answer may have been taken: the same order again within
// two minutes carries the first key, so the server replays its first answer
// instead of opening a second position. An answer, refusing or not, ends the key.
void ForexServiceTest::unansweredOrderKeepsItsKey_data() {
  QTest::addColumn<int>("firstStatus");  // 0: no answer within the receive limit
  QTest::addColumn<qint64>("waitMs");    // on the service's clock before the second press
  QTest::addColumn<bool>("sameKey");
  QTest::newRow("no answer, pressed again") << 0 << qint64(1'000) << true;
  // The window includes its end: a press after exactly kIntentWindowMs still reuses the key, and
  // one millisecond later a new key is made.
  QTest::newRow("no answer, pressed again at two minutes") << 0 << ForexService::kIntentWindowMs << true;
  QTest::newRow("no answer, pressed again later") << 0 << ForexService::kIntentWindowMs + 1 << false;
  // A 409 to the first send counts as an answer like other refusals, so the next press gets a new
  // key although only a second has passed.
  QTest::newRow("refused as a duplicate") << 409 << qint64(1'000) << false;
  QTest::newRow("refused") << 400 << qint64(1'000) << false;
  QTest::newRow("server error") << 500 << qint64(1'000) << false;
}

void ForexServiceTest::unansweredOrderKeepsItsKey() {
  QFETCH(int, firstStatus);
  QFETCH(qint64, waitMs);
  QFETCH(bool, sameKey);
  const QString path = QStringLiteral("/api/forex/trade/order");
  // The second limit is for receiving, in milliseconds. An answer delayed by 1,500 ms comes after
  // the 300 ms limit, so the client gives up although the server has recorded the request.
  client_->setDefaultTimeouts(5'000, 300);
  // The inner double braces make a list holding one key and value pair, which Json takes as the
  // object {"id": "p1"}.
  const Json opened{{"data", {{"id", "p1"}}}};
  server_->enqueue("POST", path,
                   firstStatus == 0 ? Reply::json(opened).after(1'500)
                                    : Reply::json(Json{{"message", "Order refused"}}, firstStatus));
  // Serves every send after the first one, whose queued answer is used up by then.
  server_->on("POST", path, Reply::json(opened));
  const ForexOrderRequest order = marketOrder();

  // Set only when both the kind of exception and its message fit the row. A call that succeeds, or
  // fails for another reason, leaves it false and stops the test here.
  bool failed = false;
  try {
    test::await(service_->createOrder(order));
  } catch (const NetworkException& e) {
    failed = firstStatus == 0 && e.message() == QStringLiteral("Connection timeout");
  } catch (const AppException& e) {
    failed = firstStatus != 0 && e.message() == QStringLiteral("Order refused");
  }
  QVERIFY(failed);
  // Only the service's clock moves, so the two-minute rows take no real time.
  clock_->advance(waitMs);
  QCOMPARE(json::text(json::find(test::await(service_->createOrder(order)), "id")), QStringLiteral("p1"));
  const QList<RecordedRequest> sent = server_->requestsTo(path);
  QCOMPARE(sent.size(), 2);
  // Compares two booleans: rows expecting false require the keys to differ, not merely allow it.
  QCOMPARE(keyOf(sent[1]) == keyOf(sent[0]), sameKey);

  // Answered now: the next order is a new one.
  test::await(service_->createOrder(order));
  QVERIFY(keyOf(server_->requestsTo(path)[2]) != keyOf(sent[1]));
}

// A change of levels that got no answer holds its key; other levels are another
// change, sent with a key of their own, so the backend cannot take them for the
// first one (replaying its answer, or refusing them as a duplicate).
void ForexServiceTest::changedLevelsAfterNoAnswerGetANewKey_data() {
  QTest::addColumn<double>("firstStopLoss");  // 0: none, the level removed
  QTest::addColumn<double>("firstTakeProfit");
  QTest::addColumn<double>("secondStopLoss");
  QTest::addColumn<double>("secondTakeProfit");
  QTest::addColumn<bool>("sameKey");
  QTest::newRow("the same levels again") << 2050.0 << 0.0 << 2050.0 << 0.0 << true;
  QTest::newRow("another stop-loss") << 2050.0 << 0.0 << 2060.0 << 0.0 << false;
  QTest::newRow("another take-profit") << 2050.0 << 2000.0 << 2050.0 << 1990.0 << false;
  // Presence counts as well as value: removing the take-profit while the stop-loss stays at 2050
  // is a different change and needs a new key.
  QTest::newRow("a level removed") << 2050.0 << 2000.0 << 2050.0 << 0.0 << false;
  QTest::newRow("a level added") << 0.0 << 2000.0 << 2050.0 << 2000.0 << false;
}

void ForexServiceTest::changedLevelsAfterNoAnswerGetANewKey() {
  QFETCH(double, firstStopLoss);
  QFETCH(double, firstTakeProfit);
  QFETCH(double, secondStopLoss);
  QFETCH(double, secondTakeProfit);
  QFETCH(bool, sameKey);
  const QString path = QStringLiteral("/api/forex/trade/positions/modify");
  client_->setDefaultTimeouts(5'000, 300);
  server_->enqueue("POST", path, Reply::json(Json{{"message", "Levels updated"}}).after(1'500));
  server_->on("POST", path, Reply::json(Json{{"message", "Levels updated"}}));
  // The table holds plain doubles, so 0 stands for a missing level and is turned into an empty
  // optional here.
  const auto level = [](double v) { return v > 0 ? std::optional<double>(v) : std::nullopt; };
  const QString account = QStringLiteral("a1");
  const QString position = QStringLiteral("p1");
  QVERIFY_THROWS_EXCEPTION(NetworkException, test::await(service_->modifyPosition(
                                                 account, position, level(firstStopLoss), level(firstTakeProfit))));
  // Thirty seconds is well inside the two-minute window, so a new key can only come from the
  // changed levels and not from the old key expiring.
  clock_->advance(30'000);
  test::await(service_->modifyPosition(account, position, level(secondStopLoss), level(secondTakeProfit)));
  const QList<RecordedRequest> sent = server_->requestsTo(path);
  QCOMPARE(sent.size(), 2);
  QCOMPARE(keyOf(sent[1]) == keyOf(sent[0]), sameKey);
}

// An order got no answer; each press within two minutes sends it again with its
// key, refused as a key already seen. The two minutes run from the send that got
// no answer: a press does not hold the key for two more.
void ForexServiceTest::refusedResendsDoNotHoldTheKeyForEver() {
  const QString path = QStringLiteral("/api/forex/trade/order");
  client_->setDefaultTimeouts(5'000, 300);
  // The first send runs into the 300 ms receive limit and holds its key; each later send is
  // answered with the 409 below.
  server_->enqueue("POST", path, Reply::json(Json{{"data", {{"id", "p1"}}}}).after(1'500));
  server_->on("POST", path, Reply::json(Json{{"message", "Duplicate request"}}, 409));
  const ForexOrderRequest order = marketOrder();
  QVERIFY_THROWS_EXCEPTION(NetworkException, test::await(service_->createOrder(order)));
  // The presses fall 30, 60, 90 and 120 seconds after the unanswered send. The last is exactly at
  // the end of the window and still reuses the key.
  for (int press = 1; press <= 4; ++press) {
    clock_->advance(30'000);
    // A 409 to a resend with a held key is reported as ResendRefusedException, which tells the
    // caller that the server had already seen that key.
    QVERIFY_THROWS_EXCEPTION(ResendRefusedException, test::await(service_->createOrder(order)));
  }
  clock_->advance(30'000);  // 150 s after the send that got no answer
  try {
    test::await(service_->createOrder(order));
  } catch (const AppException&) {
    // Refused or not: what counts here is the key it went with.
  }
  const QList<RecordedRequest> sent = server_->requestsTo(path);
  QCOMPARE(sent.size(), 6);
  // Entry 0 is the unanswered send, 1 to 4 are the presses inside the window, and 5 is the press
  // at 150 seconds. If each refused press restarted the two minutes, entry 5 would be only 30
  // seconds into a new window and would carry the old key.
  for (int i = 1; i < 5; ++i) QCOMPARE(keyOf(sent[i]), keyOf(sent[0]));
  QVERIFY2(keyOf(sent[5]) != keyOf(sent[0]), "a refused resend kept the key for two more minutes");
}

void ForexServiceTest::orderKeyHoldsLotsPriceAndLevels() {
  const QString path = QStringLiteral("/api/forex/trade/order");
  // Echoes the lots back as the id, so each answer shows which request it belongs to: 0.1 for the
  // plain order and 0.5 for the bigger one. The delay keeps all the calls overlapping.
  server_->on("POST", path, [](const RecordedRequest& r) {
    return Reply::json(Json{{"data", {{"id", r.json()["lots"]}}}}).after(150);
  });
  // Filled by position: account, symbol, side, type, lots, then price, stop-loss and take-profit,
  // all three empty. The text is in lower case to show how the key and the body treat it
  // differently.
  ForexOrderRequest order{QStringLiteral("a1"),
                          QStringLiteral("eurusd"),
                          QStringLiteral("buy"),
                          QStringLiteral("market"),
                          0.1,
                          std::nullopt,
                          std::nullopt,
                          std::nullopt};
  ForexOrderRequest bigger = order;
  bigger.lots = 0.5;
  ForexOrderRequest withStop = order;
  withStop.stopLossPrice = 1.05;
  std::vector<QCoro::Task<Json>> calls;
  // Four calls give three requests. The identical second one joins the first, while different lots
  // or an added stop-loss each make a separate order.
  calls.push_back(service_->createOrder(order));
  calls.push_back(service_->createOrder(order));  // a double click joins
  calls.push_back(service_->createOrder(bigger));
  calls.push_back(service_->createOrder(withStop));
  std::vector<std::string> answers;
  for (auto& call : calls) answers.push_back(test::await(std::move(call)).dump());
  QCOMPARE(server_->countTo(path), 3);
  QCOMPARE(answers[0], std::string(R"({"id":0.1})"));
  QCOMPARE(answers[1], answers[0]);
  QCOMPARE(answers[2], std::string(R"({"id":0.5})"));

  // Empty optional values are left out of the body altogether instead of being sent as null.
  const auto plain = server_->requestsTo(path)[0].json();
  QCOMPARE(test::jsonKeys(plain),
           (std::vector<std::string>{"idempotencyKey", "accountId", "symbol", "side", "lots", "type"}));
  QCOMPARE(plain["symbol"].get<std::string>(), std::string("eurusd"));  // sent as given
  // The key uses upper case, so "eurusd" and "EURUSD" count as the same order, although the body
  // carries the text as it was typed.
  QVERIFY(keyOf(server_->requestsTo(path)[0]).startsWith(QStringLiteral("mobile:open:a1:EURUSD:BUY:MARKET:0.1:")));
  const auto stopped = server_->requestsTo(path)[2].json();
  QCOMPARE(test::jsonKeys(stopped), (std::vector<std::string>{"idempotencyKey", "accountId", "symbol", "side", "lots",
                                                              "type", "stopLossPrice"}));

  // With everything set, the price and both levels follow the type in a fixed order. This is the
  // fourth request to the path, hence index 3 below.
  ForexOrderRequest pending = order;
  pending.type = QStringLiteral("LIMIT");
  pending.price = 1.2;
  pending.stopLossPrice = 1.1;
  pending.takeProfitPrice = 1.3;
  test::await(service_->createOrder(pending));
  QCOMPARE(test::jsonKeys(server_->requestsTo(path)[3].json()),
           (std::vector<std::string>{"idempotencyKey", "accountId", "symbol", "side", "lots", "type", "price",
                                     "stopLossPrice", "takeProfitPrice"}));
}

void ForexServiceTest::modifyAlwaysSendsBothLevels() {
  const QString path = QStringLiteral("/api/forex/trade/positions/modify");
  server_->on("POST", path, Reply::json(json::parse(R"({"data": {"x": 1}, "ok": true})")));
  // Only the take-profit is given. The answer comes back whole, "data" and "ok" together, whereas
  // createOrder and closePosition return just what is under "data".
  const Json answer =
      test::await(service_->modifyPosition(QStringLiteral("a1"), QStringLiteral("p1"), std::nullopt, 1.25));
  QCOMPARE(answer.dump(), std::string(R"({"data":{"x":1},"ok":true})"));  // not unwrapped
  const Json body = server_->requestsTo(path)[0].json();
  QCOMPARE(test::jsonKeys(body),
           (std::vector<std::string>{"idempotencyKey", "accountId", "positionId", "stopLossPrice", "takeProfitPrice"}));
  // The missing level is sent as an explicit null, not left out as it is for a new order.
  QVERIFY(body["stopLossPrice"].is_null());
  QCOMPARE(body["takeProfitPrice"].get<double>(), 1.25);
}

void ForexServiceTest::dataPathSegmentsArePercentEncoded_data() {
  // Each id holds a character with a meaning of its own in a URL. The last already looks escaped,
  // so its percent sign has to be escaped again, or the server would decode it to "a/b".
  QTest::addColumn<QString>("id");
  QTest::newRow("slash") << "a/b";
  QTest::newRow("query") << "a?status=CLOSED";
  QTest::newRow("fragment") << "a#b";
  QTest::newRow("percent") << "a%2Fb";
}

void ForexServiceTest::dataPathSegmentsArePercentEncoded() {
  QFETCH(QString, id);
  // Answers any path, so a wrongly built address is still recorded and shows up in the comparison
  // of paths.
  server_->setFallback([](const RecordedRequest&) { return Reply::json(Json{{"ok", true}}); });
  test::await(service_->cancelOrder(id));
  test::await(service_->withdraw({id, 10, QStringLiteral("UPI"), QStringLiteral("USD")}));
  test::await(service_->listFiatWithdrawMethods(id));
  const auto requests = server_->requests();
  QCOMPARE(requests.size(), 3);
  // The server sees each id as one segment, decoded back to the text sent.
  QCOMPARE(requests[0].path, QStringLiteral("/api/forex/trade/orders/") + id);
  QCOMPARE(requests[1].path, QStringLiteral("/api/forex/account/") + id + QStringLiteral("/withdraw"));
  QCOMPARE(requests[2].path, QStringLiteral("/api/finance/currency/FIAT/") + id);
  // An unescaped "?" would have moved "status=CLOSED" out of the path and into the query, so the
  // query has to be empty.
  QVERIFY(requests[0].query.isEmpty());
  QCOMPARE(requests[2].query.toString(), QStringLiteral("action=withdraw"));
}

namespace {

// A query value as a web server reads it: "+" is a space, then percent escapes.
QString formDecoded(const RecordedRequest& request, const QString& key) {
  // The fully encoded form is needed because it still tells a literal "+" from "%2B". The plus
  // signs are replaced before the percent escapes are decoded: "a%2Bb" gives "a+b", while "a+b"
  // gives "a b". In the other order, both would end up as "a b".
  QString raw = request.query.queryItemValue(key, QUrl::FullyEncoded);
  raw.replace(QLatin1Char('+'), QLatin1Char(' '));
  return QUrl::fromPercentEncoding(raw.toLatin1());
}

}  // namespace

void ForexServiceTest::queryValuesReachTheServerUnchanged_data() {
  QTest::addColumn<QString>("value");
  QTest::newRow("coinsbuy reference") << "CB+1001/0010=Zq8+";
  QTest::newRow("plus") << "a+b";
  QTest::newRow("slash") << "a/b";
  // Unescaped, this value would end at the ampersand and add a status parameter of its own.
  QTest::newRow("equals and ampersand") << "a=b&status=CLOSED";
  QTest::newRow("fragment") << "a#b";
  QTest::newRow("percent") << "a%2Bb%";
  QTest::newRow("spaces") << " a b ";
  // Holds characters outside Latin-1, which have to travel as percent-encoded UTF-8.
  QTest::newRow("non-ASCII") << QStringLiteral("r\u00e9f-\u20ac-\u6c47");
}

void ForexServiceTest::queryValuesReachTheServerUnchanged() {
  QFETCH(QString, value);
  server_->setFallback([](const RecordedRequest&) { return Reply::json(Json::array()); });
  test::await(service_->depositStatus(QStringLiteral("coinsbuy"), value));
  test::await(service_->depositStatus(QStringLiteral("epayme"), value));
  test::await(service_->listOrders(value, value));
  test::await(service_->listForexTransactions(value, 5));
  const auto requests = server_->requests();
  QCOMPARE(requests.size(), 4);
  QCOMPARE(formDecoded(requests[0], QStringLiteral("reference")), value);
  QCOMPARE(formDecoded(requests[1], QStringLiteral("reference")), value);
  QCOMPARE(formDecoded(requests[2], QStringLiteral("accountId")), value);
  QCOMPARE(formDecoded(requests[2], QStringLiteral("status")), value);
  // Exactly two parameters arrived, so nothing inside the values was taken for a separator.
  QCOMPARE(requests[2].query.queryItems().size(), 2);
  QCOMPARE(formDecoded(requests[3], QStringLiteral("forexAccountId")), value);
  QCOMPARE(formDecoded(requests[3], QStringLiteral("perPage")), QStringLiteral("5"));
}

// ---- Candles ---------------------------------------------------------------------------

void ForexServiceTest::candleAttempts_data() {
  // The first three columns are the answers for the three addresses tried in turn. The last two
  // are how many requests should be made and how many candles should be returned.
  QTest::addColumn<QByteArray>("chart");  // "fail" for a failed request
  QTest::addColumn<QByteArray>("bySymbol");
  QTest::addColumn<QByteArray>("byQuery");
  QTest::addColumn<int>("requests");
  QTest::addColumn<int>("rows");
  // Three entries with six, five and two items. Five is the least that makes a candle, so two of
  // them count.
  const QByteArray rows = R"({"data": [[1, 2, 3, 1, 2, 10], [2, 2, 3, 1, 2], [3, 1]]})";
  QTest::newRow("first attempt has rows") << rows << QByteArray("fail") << QByteArray("fail") << 1 << 2;
  QTest::newRow("first fails") << QByteArray("fail") << QByteArray(R"([[1, 2, 3, 4, 5]])") << QByteArray("fail") << 2
                               << 1;
  // The first answer has an entry, but it is too short to be a candle. The second is an empty
  // list, so both succeed without any rows and the search still goes on to the third.
  QTest::newRow("four items are no row") << QByteArray(R"([[1, 2, 3, 4]])") << QByteArray(R"({"data": []})") << rows
                                         << 3 << 2;
  // The last attempt succeeds with nothing in it, which gives an empty result although the two
  // before it failed. When all three fail, the call throws, as the range test below shows.
  QTest::newRow("third gives empty") << QByteArray("fail") << QByteArray("fail") << QByteArray(R"({"data": {}})") << 3
                                     << 0;
}

void ForexServiceTest::candleAttempts() {
  QFETCH(QByteArray, chart);
  QFETCH(QByteArray, bySymbol);
  QFETCH(QByteArray, byQuery);
  QFETCH(int, requests);
  QFETCH(int, rows);
  const auto reply = [](const QByteArray& body) {
    return body == "fail" ? Reply::json(Json{{"message", "no"}}, 500) : Reply::json(json::parse(body));
  };
  server_->on("GET", "/api/forex/chart", reply(chart));
  server_->on("GET", "/api/forex/market/candles/EURUSD", reply(bySymbol));
  server_->on("GET", "/api/forex/market/candles", reply(byQuery));
  const auto candles =
      test::await(service_->getCandles({QStringLiteral(" eur/usd "), QStringLiteral("15m"), 0, clock_->nowMs()}));
  QCOMPARE(candles.size(), rows);
  QCOMPARE(server_->requests().size(), requests);
  // Shows that a row is passed on unchanged, including its sixth value.
  if (rows > 0 && requests == 1) QCOMPARE(candles[0].dump(), std::string("[1,2,3,1,2,10]"));
}

void ForexServiceTest::candleRangeOnlyForHistory_data() {
  // The age is how far the end of the requested range lies behind the service's clock. The range
  // is sent only when this exceeds ten minutes, so 600,000 ms sends none and 600,001 ms does.
  QTest::addColumn<qint64>("age");
  QTest::addColumn<bool>("ranged");
  QTest::newRow("now") << qint64(0) << false;
  QTest::newRow("exactly ten minutes") << qint64(600'000) << false;
  QTest::newRow("just over ten minutes") << qint64(600'001) << true;
  QTest::newRow("an hour ago") << qint64(3'600'000) << true;
}

void ForexServiceTest::candleRangeOnlyForHistory() {
  QFETCH(qint64, age);
  QFETCH(bool, ranged);
  // Every request fails, so all three attempts are made and the query of each can be checked. The
  // failure then reaches the caller as a ServerException.
  server_->setFallback([](const RecordedRequest&) { return Reply::json(Json{{"message", "no"}}, 500); });
  // Taken from the clock the service reads too, which stays put during the test, so the
  // one-millisecond boundary does not depend on how fast the test runs.
  const qint64 toMs = clock_->nowMs() - age;
  QVERIFY_THROWS_EXCEPTION(
      ServerException,
      test::await(service_->getCandles({QStringLiteral("EUR-USD"), QStringLiteral("1h"), 1000, toMs})));
  const auto requests = server_->requests();
  QCOMPARE(requests.size(), 3);
  QCOMPARE(requests[0].path, QStringLiteral("/api/forex/chart"));
  QCOMPARE(requests[1].path, QStringLiteral("/api/forex/market/candles/EURUSD"));
  QCOMPARE(requests[2].path, QStringLiteral("/api/forex/market/candles"));
  const QString range = ranged ? QStringLiteral("&from=1000&to=%1").arg(toMs) : QString();
  QCOMPARE(requests[0].query.toString(), QStringLiteral("symbol=EURUSD&interval=1h%1&limit=400").arg(range));
  // The second address names the symbol in its path, so its query has none; the other two carry it
  // as a parameter.
  QCOMPARE(requests[1].query.toString(), QStringLiteral("interval=1h%1&limit=400").arg(range));
  QCOMPARE(requests[2].query.toString(), requests[0].query.toString());
}

// ---- Funding ---------------------------------------------------------------------------

void ForexServiceTest::allowedAmounts_data() {
  QTest::addColumn<QByteArray>("body");  // "fail" for a failed request
  QTest::addColumn<QList<double>>("amounts");
  // Returned when the request fails or the answer holds no usable list.
  const QList<double> fallback{50, 100, 200, 400, 1000};
  // The text "25" is read as a number; 0, -5 and "x" are dropped because an amount must be a
  // positive number. That leaves 25 and 100.
  QTest::newRow("usd amounts filtered") << QByteArray(R"({"data": {"usdAmounts": ["25", 0, -5, "x", 100]}})")
                                        << QList<double>{25, 100};
  // An empty list is taken at its word and does not bring in the default amounts. A null one is
  // passed over for the next key, as the following row shows.
  QTest::newRow("empty amounts") << QByteArray(R"({"amounts": []})") << QList<double>{};
  QTest::newRow("null usd amounts") << QByteArray(R"({"usdAmounts": null, "amounts": [10]})") << QList<double>{10};
  // Tiers are objects whose "usd" may be a number or text. The bare 5 and the tier without "usd"
  // are dropped.
  QTest::newRow("tiers") << QByteArray(R"({"tiers": [{"usd": 50}, {"usd": "75"}, 5, {"eur": 9}]})")
                         << QList<double>{50, 75};
  QTest::newRow("amounts not a list") << QByteArray(R"({"amounts": "50,100"})") << fallback;
  QTest::newRow("list body") << QByteArray(R"([50])") << fallback;
  QTest::newRow("failure") << QByteArray("fail") << fallback;
}

void ForexServiceTest::allowedAmounts() {
  QFETCH(QByteArray, body);
  QFETCH(QList<double>, amounts);
  const QString path = QStringLiteral("/api/finance/deposit/fiat/epayme/allowed-amounts");
  server_->on("GET", path, body == "fail" ? Reply::dropConnection() : Reply::json(json::parse(body)));
  QCOMPARE(test::await(service_->listEpaymeAllowedUsd()), amounts);
}

void ForexServiceTest::depositCallsAndStatus() {
  server_->setFallback([](const RecordedRequest&) { return Reply::json(Json{{"reference", "r1"}}); });
  QCOMPARE(test::await(service_->depositEpayme(QStringLiteral("fa1"), QStringLiteral("upi"), 100)).dump(),
           std::string(R"({"reference":"r1"})"));
  test::await(service_->depositCoinsbuy(QStringLiteral("fa1"), 250.5));
  test::await(service_->coinsbuyCancel(QStringLiteral("r1")));
  test::await(service_->depositStatus(QStringLiteral("epayme"), QStringLiteral("r1")));
  test::await(service_->depositStatus(QStringLiteral("coinsbuy"), QStringLiteral("r2")));
  const auto requests = server_->requests();
  QCOMPARE(requests.size(), 5);
  QCOMPARE(requests[0].path, QStringLiteral("/api/finance/deposit/fiat/epayme"));
  // The amount is sent as a floating-point number, so 100 becomes 100.0, and the currency USD is
  // added by the service, not by the caller.
  QCOMPARE(requests[0].json().dump(),
           std::string(R"({"forexAccountId":"fa1","amount":100.0,"currency":"USD","paymentMethod":"upi"})"));
  QCOMPARE(requests[1].path, QStringLiteral("/api/finance/deposit/fiat/coinsbuy"));
  QCOMPARE(requests[1].json().dump(), std::string(R"({"forexAccountId":"fa1","amount":250.5,"currency":"USD"})"));
  QCOMPARE(requests[2].path, QStringLiteral("/api/finance/deposit/fiat/coinsbuy/cancel"));
  // Cancelling names the payment "referenceId" in the body, whereas the status calls pass it as
  // "reference" in the query.
  QCOMPARE(requests[2].json().dump(), std::string(R"({"referenceId":"r1"})"));
  QCOMPARE(requests[3].path, QStringLiteral("/api/finance/deposit/fiat/epayme/status"));
  QCOMPARE(requests[3].query.queryItemValue("reference"), QStringLiteral("r1"));
  QCOMPARE(requests[4].path, QStringLiteral("/api/finance/deposit/fiat/coinsbuy/status"));

  // Without a key from the caller, a deposit goes out without the header; the service does not
  // make one up as it does for trades.
  QVERIFY(!requests[0].hasHeader("Idempotency-Key"));

  // An answer that is no object is returned as an empty object, so the caller can look up fields
  // in either case.
  server_->setFallback([](const RecordedRequest&) { return Reply::json(Json::array()); });
  QCOMPARE(test::await(service_->depositStatus(QStringLiteral("epayme"), QStringLiteral("r1"))).dump(),
           std::string("{}"));

  // A form's key goes as a header with either start.
  test::await(service_->depositEpayme(QStringLiteral("fa1"), QStringLiteral("card"), 100, QStringLiteral("k-1")));
  test::await(service_->depositCoinsbuy(QStringLiteral("fa1"), 150, QStringLiteral("k-2")));
  // The same path already holds a request without a key from the start of this test, so the last
  // one recorded is the one to look at.
  QCOMPARE(server_->requestsTo(QStringLiteral("/api/finance/deposit/fiat/epayme")).last().header("Idempotency-Key"),
           QByteArray("k-1"));
  QCOMPARE(server_->requestsTo(QStringLiteral("/api/finance/deposit/fiat/coinsbuy")).last().header("Idempotency-Key"),
           QByteArray("k-2"));
}

void ForexServiceTest::unknownGatewaySendsNothing() {
  QString message;
  try {
    // Gateway names are matched by exact case. An unknown one throws before anything is sent, and
    // the exception arrives when the task is awaited.
    test::await(service_->depositStatus(QStringLiteral("EPAYME"), QStringLiteral("r1")));
  } catch (const std::invalid_argument& e) {
    message = QString::fromUtf8(e.what());
  }
  QCOMPARE(message, QStringLiteral("Unknown gateway EPAYME"));
  QVERIFY(server_->requests().isEmpty());
}

void ForexServiceTest::withdrawMethodsFilter() {
  const QString path = QStringLiteral("/api/finance/currency/FIAT/USD");
  // Kept are true, 1, "true", a missing status and null, so a method counts as active unless its
  // status says otherwise. Dropped are false, 0, the word "active" and the bare "x", which is no
  // object.
  server_->enqueue("GET", path, Reply::json(json::parse(R"({"methods": [{"id": 1, "status": true},
      {"id": 2, "status": 1}, {"id": 3, "status": "true"}, {"id": 4}, {"id": 5, "status": null},
      {"id": 6, "status": false}, {"id": 7, "status": 0}, {"id": 8, "status": "active"}, "x"]})")));
  const auto methods = test::await(service_->listFiatWithdrawMethods(QStringLiteral("USD")));
  QList<int> ids;
  for (const Json& m : methods) ids.append(m["id"].get<int>());
  QCOMPARE(ids, (QList<int>{1, 2, 3, 4, 5}));
  QCOMPARE(server_->requestsTo(path)[0].query.queryItemValue("action"), QStringLiteral("withdraw"));

  // A null "methods" counts as absent, and the list under "data" is read instead.
  server_->enqueue("GET", path, Reply::json(json::parse(R"({"methods": null, "data": [{"id": 9}]})")));
  QCOMPARE(test::await(service_->listFiatWithdrawMethods(QStringLiteral("USD"))).size(), 1);
  // A failed read gives an empty list instead of an exception, so the caller cannot tell it from
  // having no methods.
  server_->enqueue("GET", path, Reply::json(Json{{"message", "no"}}, 500));
  QVERIFY(test::await(service_->listFiatWithdrawMethods(QStringLiteral("USD"))).isEmpty());
}

void ForexServiceTest::withdrawBody() {
  const QString path = QStringLiteral("/api/forex/account/fa1/withdraw");
  server_->on("POST", path, Reply::json(Json{{"id", "w1"}}));
  // Filled by position: account, amount, type and currency. The account goes into the path and not
  // into the body, as the expected text below shows.
  ForexWithdrawRequest request{QStringLiteral("fa1"), 75, QStringLiteral("CRYPTO"), QStringLiteral("USDT")};
  request.chain = QStringLiteral("TRC20");
  request.customFields = Json{{"address", "T123"}};
  QCOMPARE(test::await(service_->withdraw(request)).dump(), std::string(R"({"id":"w1"})"));
  QCOMPARE(
      server_->requestsTo(path)[0].json().dump(),
      std::string(
          R"({"amount":75.0,"type":"CRYPTO","currency":"USDT","chain":"TRC20","customFields":{"address":"T123"}})"));
  QVERIFY(!server_->requestsTo(path)[0].hasHeader("Idempotency-Key"));
  // The form's key travels as a header; the body stays the same.
  request.idempotencyKey = QStringLiteral("mobile:withdraw:fa1:1:2");
  test::await(service_->withdraw(request));
  QCOMPARE(server_->requestsTo(path)[1].header("Idempotency-Key"), QByteArray("mobile:withdraw:fa1:1:2"));
  // Comparing with the request sent without a key shows that the key travels in the header alone.
  QCOMPARE(server_->requestsTo(path)[1].json().dump(), server_->requestsTo(path)[0].json().dump());
}

// ---- Bulk close and registration ----------------------------------------------------

void ForexServiceTest::bulkCloseReportsCounts() {
  const QString path = QStringLiteral("/api/forex/trade/positions/bulk-close");
  const QStringList ids{"p1", "p2", "p3", "p4", "p5"};
  // With no ids the helper answers by itself, and the count below confirms that no request went
  // out.
  const auto none = test::await(executeForexBulkClose(QStringLiteral("a1"), {}, *service_));
  QCOMPARE(none.message, QStringLiteral("No positions to close"));
  QCOMPARE(server_->countTo(path), 0);

  server_->enqueue("POST", path,
                   Reply::json(json::parse(R"({"data": {"results": {"successful": ["p1", "p3", "p5"]}}})")));
  const auto closed = test::await(executeForexBulkClose(QStringLiteral("a1"), ids, *service_));
  QCOMPARE(closed.successful, (QStringList{"p1", "p3", "p5"}));
  QCOMPARE(closed.message, QStringLiteral("Closed 3 of 5 position(s)"));
  QCOMPARE(server_->requestsTo(path)[0].json()["positionIds"].size(), size_t(5));

  // The failure is turned into a result with no closed ids and a fixed message. It does not throw,
  // and the server's own word "busy" is not passed on.
  server_->enqueue("POST", path, Reply::json(Json{{"message", "busy"}}, 503));
  const auto failed = test::await(executeForexBulkClose(QStringLiteral("a1"), ids, *service_));
  QVERIFY(failed.successful.isEmpty());
  QCOMPARE(failed.message, QStringLiteral("Close all did not complete. Try again."));
}

void ForexServiceTest::registersLazilyOnlyWhenAbsent() {
  ServiceRegistry registry;
  // The client is registered first, because the forex service is built from one; the registry
  // hands out this test's own client.
  registry.registerEagerSingleton<ApiClient>([this] { return client_; });
  registerForexFeature(registry);
  // Checked before the first get, so it describes the registration itself: the service is to be
  // created on first use and then shared.
  QCOMPARE(registry.lifetimeOf(typeid(ForexService)), std::optional(ServiceRegistry::Lifetime::lazySingleton));
  const auto service = registry.get<ForexService>();
  QCOMPARE(registry.get<ForexService>(), service);

  // A second registration keeps the instance already there.
  registerForexFeature(registry);
  QCOMPARE(registry.get<ForexService>(), service);
}
