#include "features/forex/forex_session_tickets_test.h"

#include <QFile>
#include <QMutex>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include "core/async/detached.h"
#include "core/async/worker_thread.h"
#include "core/storage/file_preferences_store.h"
#include "features/forex/data/services/forex_positions_cache_text.h"
#include "features/forex/data/services/forex_push_merge.h"
#include "features/forex/data/services/forex_socket_message.h"
#include "features/forex/data/services/forex_trading.h"
#include "features/forex/forex_session_harness.h"
#include "fuzz/forex_socket_message_equality.h"
#include "support/hostile_input.h"
#include "support/worker_gate.h"

using namespace qv;
using test::account;
using test::ForexSessionHarness;
using test::idsOf;
using test::market;
using test::position;
using test::record;
using test::WorkerGate;

namespace {

QStringList cachedPositionIds(const PreferencesStore& prefs) {
  QStringList out;
  const auto text = prefs.getString(ForexSession::kCachedPositionsKey);
  if (!text) return out;
  for (const Json& p : json::parse(json::toStd(*text))) out.append(json::text(json::find(p, "id")));
  return out;
}

// The positions cache in its own file beside the preferences file at `preferencesPath`.
QStringList cachedPositionIdsInFile(const QString& preferencesPath) {
  QStringList out;
  QFile file(ForexPositionsCacheText::fileBeside(preferencesPath));
  if (!file.open(QIODevice::ReadOnly)) return out;
  for (const Json& p : json::parse(file.readAll().toStdString())) out.append(json::text(json::find(p, "id")));
  return out;
}

// The positions cache once what waits for its write window is written.
QStringList cachedPositionIds(ForexSessionHarness& h) {
  h.s().flushCacheWrites();
  return cachedPositionIds(*h.prefs);
}

// Counts the writes of the open-positions and prices caches.
class CountingPreferencesStore : public InMemoryPreferencesStore {
 public:
  bool setValue(const QString& key, const PreferenceValue& value) override {
    if (key == ForexSession::kCachedPositionsKey) ++positionWrites;
    if (key == ForexSession::kCachedPricesKey) ++priceWrites;
    return InMemoryPreferencesStore::setValue(key, value);
  }
  int positionWrites = 0;
  int priceWrites = 0;
};

// The harness on a counting store, account a1 holding p1 loaded; none if p1 did not come.
std::shared_ptr<CountingPreferencesStore> startCountingWithOnePosition(ForexSessionHarness& h) {
  auto prefs = std::make_shared<CountingPreferencesStore>();
  h.prefs = prefs;
  h.newSession();
  h.accounts = Json::array({account("a1", "1001", "LIVE")});
  h.positionsByAccount["a1"] = Json::array({position("p1", "EURUSD")});
  h.startWithAccount();
  if (!test::waitUntil([&] { return h.s().openPositions().size() == 1; })) return nullptr;
  h.settle();
  return prefs;
}

// The bid the prices cache holds for `symbol`; 0 when it holds none.
double cachedBid(const PreferencesStore& prefs, const char* symbol) {
  const auto text = prefs.getString(ForexSession::kCachedPricesKey);
  if (!text) return 0;
  for (const Json& tick : json::parse(json::toStd(*text))) {
    if (json::text(json::find(tick, "symbol")) == QLatin1String(symbol)) return tick.value("bid", 0.0);
  }
  return 0;
}

// What the preferences file on disk holds under `key` (a JSON text), parsed;
// null when the file or the key is missing.
Json preferencesFileEntry(const QString& path, const QString& key) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return Json();
  const Json values = json::parse(file.readAll().toStdString());
  const Json* text = json::find(values, json::toStd(key));
  return text && text->is_string() ? json::parse(text->get<std::string>()) : Json();
}

QStringList accountIdsInFile(const QString& path) {
  QStringList ids;
  for (const Json& a : preferencesFileEntry(path, ForexSession::kCachedAccountsKey)) {
    ids.append(json::text(json::find(a, "id")));
  }
  return ids;
}

double bidInFile(const QString& path, const char* symbol) {
  for (const Json& tick : preferencesFileEntry(path, ForexSession::kCachedPricesKey)) {
    if (json::text(json::find(tick, "symbol")) == QLatin1String(symbol)) return tick.value("bid", 0.0);
  }
  return 0;
}

// A price frame as the socket receives it.
QString priceFrame(const char* symbol, double bid) {
  return json::toQString(Json{{"type", "price"}, {"symbol", symbol}, {"bid", bid}, {"ask", bid + 0.0002}}.dump());
}

ForexPosition withStopLoss(const char* id, double stopLoss) {
  Json p = position(id, "EURUSD");
  p["stopLossPrice"] = stopLoss;
  return ForexPosition::fromJson(p);
}

// The stop loss the positions cache holds for `id` once what waits is written; none
// when it holds no level or no such position.
std::optional<double> cachedStopLoss(ForexSessionHarness& h, const char* id) {
  h.s().flushCacheWrites();
  const auto text = h.prefs->getString(ForexSession::kCachedPositionsKey);
  if (!text) return std::nullopt;
  for (const Json& p : json::parse(json::toStd(*text))) {
    if (json::text(json::find(p, "id")) == QLatin1String(id)) return ForexPosition::fromJson(p).stopLossPrice;
  }
  return std::nullopt;
}

// A harness with account a1 (login 1001) loaded and active.
void loadOneAccount(ForexSessionHarness& h) {
  h.accounts = Json::array({account("a1", "1001", "LIVE"), account("a2", "2002", "DEMO")});
  h.marketsByAccount["a1"] = Json::array({market("EURUSD"), market("GBPUSD")});
  h.loadAccounts();
}

}  // namespace

// ---- Refreshes -----------------------------------------------------------------------

void ForexSessionTicketsTest::concurrentRefreshesShareOneRequestPair() {
  ForexSessionHarness h;
  loadOneAccount(h);
  h.positionsByAccount["a1"] = Json::array({position("p1", "EURUSD")});
  h.server.clearRequests();
  h.server.enqueue("GET", test::kPositionsPath,
                   backend::Reply::json(Json::array({position("p1", "EURUSD")})).after(200));
  auto one = h.s().refreshTickets();
  auto two = h.s().refreshTickets();
  auto three = h.s().refreshTickets();
  test::await(std::move(one));
  test::await(std::move(two));
  test::await(std::move(three));
  QCOMPARE(h.server.countTo(test::kPositionsPath), 1);
  QCOMPARE(h.server.countTo(test::kOrdersPath), 1);
  QCOMPARE(idsOf(h.s().openPositions()), QStringList({"p1"}));
  // A call after it ended starts a new one.
  test::await(h.s().refreshTickets());
  QCOMPARE(h.server.countTo(test::kPositionsPath), 2);
}

void ForexSessionTicketsTest::accountSwitchRefreshesTheNewAccount() {
  ForexSessionHarness h;
  h.positionsByAccount["a1"] = Json::array({position("p1", "EURUSD", "a1")});
  h.positionsByAccount["a2"] = Json::array({position("p2", "GBPUSD", "a2")});
  loadOneAccount(h);
  QVERIFY(test::waitUntil([&] { return idsOf(h.s().openPositions()) == QStringList({"p1"}); }));

  // A slow refresh for a1 is still running when the user switches to a2.
  h.server.enqueue("GET", test::kPositionsPath,
                   backend::Reply::json(Json::array({position("p1", "EURUSD", "a1")})).after(300));
  const int before = h.server.countTo(test::kPositionsPath);
  auto slow = h.s().refreshTickets();
  QVERIFY(h.waitForRequests(test::kPositionsPath, before + 1));
  h.s().selectAccount(ForexAccount::fromJson(account("a2", "2002", "DEMO")));
  auto joined = h.s().refreshTickets();
  test::await(std::move(slow));
  test::await(std::move(joined));
  // a1's answer was dropped, and a2's tickets arrived without waiting for the timer.
  QCOMPARE(idsOf(h.s().openPositions()), QStringList({"p2"}));
  QCOMPARE(h.countFor(test::kPositionsPath, "a2"), 1);
  QCOMPARE(cachedPositionIds(h), QStringList({"p2"}));

  // Switched to a2 during a slow a1 refresh, and back to a1 while the refresh that
  // followed for a2 is still running: a1 is asked again, and its tickets come back
  // without waiting for the timer.
  h.server.enqueue("GET", test::kPositionsPath,
                   backend::Reply::json(Json::array({position("p2", "GBPUSD", "a2")})).after(300));
  h.server.enqueue("GET", test::kPositionsPath,
                   backend::Reply::json(Json::array({position("p2", "GBPUSD", "a2")})).after(300));
  const int beforeBack = h.server.countTo(test::kPositionsPath);
  const int a1Before = h.countFor(test::kPositionsPath, "a1");
  auto again = h.s().refreshTickets();
  QVERIFY(h.waitForRequests(test::kPositionsPath, beforeBack + 1));
  h.s().selectAccount(ForexAccount::fromJson(account("a1", "1001", "LIVE")));
  h.s().selectAccount(ForexAccount::fromJson(account("a2", "2002", "DEMO")));
  QVERIFY(h.waitForRequests(test::kPositionsPath, beforeBack + 2));  // the follow-up's a2 refresh
  h.s().selectAccount(ForexAccount::fromJson(account("a1", "1001", "LIVE")));
  test::await(std::move(again));
  QVERIFY(test::waitUntil([&] { return idsOf(h.s().openPositions()) == QStringList({"p1"}); }, 3000));
  QCOMPARE(h.countFor(test::kPositionsPath, "a1"), a1Before + 1);
}

void ForexSessionTicketsTest::accountSwitchDropsTheOldAccountsTickets_data() {
  QTest::addColumn<int>("status");
  QTest::addColumn<QString>("message");
  QTest::newRow("server error") << 500 << "Internal server error";
  QTest::newRow("account not found") << 404 << "Account not found";
}

// The trader switches from a1 to a2 while a2's reads fail: a1's rows (one naming no
// account, which every account filter lets through) are dropped at once, before
// anybody hears of the switch, and the cache keeps nothing of them; a2's failure is
// told, and a2's own rows come with its first read that succeeds.
void ForexSessionTicketsTest::accountSwitchDropsTheOldAccountsTickets() {
  QFETCH(int, status);
  QFETCH(QString, message);
  ForexSessionHarness h;
  Json unnamed = position("p0", "XAUUSD");
  unnamed.erase("accountId");
  h.positionsByAccount["a1"] = Json::array({position("p1", "EURUSD", "a1"), unnamed});
  h.ordersByAccount["a1"] = Json::array({Json{{"id", "o1"}, {"type", "LIMIT"}, {"accountId", "a1"}}});
  h.positionsByAccount["a2"] = Json::array({position("p2", "GBPUSD", "a2")});
  loadOneAccount(h);
  QVERIFY(test::waitUntil([&] { return h.s().openPositions().size() == 2 && h.s().pendingOrders().size() == 1; }));
  QVERIFY(h.s().ticketsLoaded());

  bool failing = true;
  h.server.setGate([&](const backend::RecordedRequest& r) -> std::optional<backend::Reply> {
    const bool reads = r.path == test::kPositionsPath || r.path == test::kOrdersPath;
    if (!failing || !reads || r.query.queryItemValue("accountId") != u"a2") return std::nullopt;
    return backend::Reply::json(Json{{"message", json::toStd(message)}}, status);
  });
  const auto restore = qScopeGuard([&] { h.server.setGate({}); });
  // What the listeners see at the moment of the switch.
  QStringList heard;
  QObject listening;  // ends the listeners before `heard`: the harness's end still publishes
  QObject::connect(&h.s(), &ForexSession::openPositionsStream, &listening, [&](const QList<ForexPosition>& positions) {
    heard.append(QStringLiteral("positions %1").arg(positions.size()));
  });
  QObject::connect(&h.s(), &ForexSession::activeAccountStream, &listening,
                   [&](const std::optional<ForexAccount>& a) { heard.append(a ? a->id : QString()); });
  const int failedReads = h.countFor(test::kPositionsPath, "a2");
  h.s().selectAccountById(QStringLiteral("a2"));
  QCOMPARE(heard, (QStringList{"positions 0", "a2"}));
  QVERIFY(h.s().openPositions().isEmpty());
  QVERIFY(h.s().pendingOrders().isEmpty());
  QVERIFY(!h.s().ticketsLoaded());
  QVERIFY(cachedPositionIds(h).isEmpty());

  // a2's reads fail: nothing of a1 comes back, and why is told.
  QVERIFY(test::waitUntil([&] { return h.s().ticketsLoadError().has_value(); }));
  QVERIFY(h.countFor(test::kPositionsPath, "a2") > failedReads);
  QCOMPARE(h.s().activeAccount()->id, QStringLiteral("a2"));
  QVERIFY2(h.s().ticketsLoadError()->contains(message), qPrintable(*h.s().ticketsLoadError()));
  QVERIFY(h.s().openPositions().isEmpty());
  QVERIFY(h.s().pendingOrders().isEmpty());
  QVERIFY(!h.s().ticketsLoaded());
  QVERIFY(cachedPositionIds(h).isEmpty());
  // An order a1 placed before the switch and answered after it stays a1's.
  h.s().applyOptimisticEntryFromOrderResult(Json{{"positionId", "p9"}, {"entryPrice", 1.1}}, QStringLiteral("a1"), 100,
                                            "MARKET", "BUY", 1.1, 0.1, "EURUSD");
  QVERIFY(h.s().openPositions().isEmpty());

  // The backend is well again: a2's first read brings its own rows.
  failing = false;
  test::await(h.s().refreshTickets());
  QCOMPARE(idsOf(h.s().openPositions()), QStringList({"p2"}));
  QVERIFY(h.s().ticketsLoaded());
  QVERIFY(!h.s().ticketsLoadError());
  QCOMPARE(cachedPositionIds(h), QStringList({"p2"}));

  // Choosing the account already active keeps its rows.
  heard.clear();
  h.s().selectAccountById(QStringLiteral("a2"));
  QCOMPARE(idsOf(h.s().openPositions()), QStringList({"p2"}));
  QVERIFY(h.s().ticketsLoaded());
  QVERIFY(!heard.contains(QStringLiteral("positions 0")));
}

void ForexSessionTicketsTest::failedRequestsAndPendingTypes() {
  ForexSessionHarness h;
  h.positionsByAccount["a1"] = Json::array({position("p1", "EURUSD"), position("p2", "GBPUSD")});
  h.ordersByAccount["a1"] = Json::array({Json{{"id", "o1"}, {"type", "MARKET"}}, Json{{"id", "o2"}, {"type", "market"}},
                                         Json{{"id", "o3"}, {"type", "LIMIT"}}});
  loadOneAccount(h);
  QVERIFY(test::waitUntil([&] { return h.s().openPositions().size() == 2; }));
  QCOMPARE(h.s().pendingOrders().size(), 1);
  QCOMPARE(h.s().pendingOrders().first().id, QStringLiteral("o3"));

  // Failed orders: the positions are renewed, the pending orders read before stay.
  h.positionsByAccount["a1"] = Json::array({position("p1", "EURUSD")});
  h.server.enqueue("GET", test::kOrdersPath, backend::Reply::json(Json{{"message", "x"}}, 500));
  test::await(h.s().refreshTickets());
  QCOMPARE(idsOf(h.s().openPositions()), QStringList({"p1"}));
  QCOMPARE(idsOf(h.s().pendingOrders()), QStringList({"o3"}));

  // Failed positions: both lists and the cache stay.
  h.positionsByAccount["a1"] = Json::array();
  auto published = record<QList<ForexPosition>>(h.s(), &ForexSession::openPositionsStream);
  h.server.enqueue("GET", test::kPositionsPath, backend::Reply::json(Json{{"message", "x"}}, 500));
  test::await(h.s().refreshTickets());
  QCOMPARE(idsOf(h.s().openPositions()), QStringList({"p1"}));
  QCOMPARE(cachedPositionIds(h), QStringList({"p1"}));
  QVERIFY(published->isEmpty());
}

void ForexSessionTicketsTest::pushDuringAReadIsNotUndoneByIt_data() {
  QTest::addColumn<bool>("opened");
  QTest::newRow("closed at its stop") << false;
  QTest::newRow("opened") << true;
}

// A read of the tickets is under way, answered late, when the backend pushes a change
// of the book (a position closed at its stop, or one opened): that read was asked
// before the change, so its answer does not undo the push, and the read the push asks
// for starts after it and brings the backend's list.
void ForexSessionTicketsTest::pushDuringAReadIsNotUndoneByIt() {
  QFETCH(bool, opened);
  ForexSessionHarness h;
  h.accounts = Json::array({account("a1", "1001", "LIVE")});
  h.positionsByAccount["a1"] = Json::array({position("p1", "EURUSD")});
  h.startWithAccount();
  QVERIFY(test::waitUntil([&] { return h.s().holdsPosition("p1"); }));
  h.settle();

  // The next read is answered late, with the book as it stood when it was asked.
  h.server.enqueue("GET", test::kPositionsPath,
                   backend::Reply::json(Json{{"data", h.positionsByAccount["a1"]}}).heldBack());
  const int reads = h.server.countTo(test::kPositionsPath);
  runDetached(h.s().refreshTickets());
  QVERIFY(h.waitForRequests(test::kPositionsPath, reads + 1));

  // Meanwhile the backend changes the book and pushes the change.
  Json pushed = opened ? position("p2", "GBPUSD") : position("p1", "EURUSD");
  if (!opened) pushed["status"] = "CLOSED";
  h.positionsByAccount["a1"] =
      opened ? Json::array({position("p1", "EURUSD"), position("p2", "GBPUSD")}) : Json::array();
  const QStringList backendHolds = opened ? QStringList({"p1", "p2"}) : QStringList();
  QVERIFY(h.pushPositions(Json::array({pushed})));
  QCOMPARE(idsOf(h.s().openPositions()), backendHolds);
  auto published = record<QList<ForexPosition>>(h.s(), &ForexSession::openPositionsStream);
  h.clock.advance(ForexSession::kOrderEventRefreshDelayMs);  // the push's own read
  h.settle();

  // The read asked before the push is answered now.
  QCOMPARE(h.server.releaseHeld(), 1);
  QVERIFY(test::waitUntil([&] { return h.client->requestsInFlight() == 0; }));
  h.settle(150);
  QCOMPARE(idsOf(h.s().openPositions()), backendHolds);
  // The book never showed the list from before the push again, and a read asked
  // after the push confirmed it.
  for (const QList<ForexPosition>& list : *published) QCOMPARE(idsOf(list), backendHolds);
  QVERIFY(h.server.countTo(test::kPositionsPath) >= reads + 2);
}

void ForexSessionTicketsTest::failedOrdersReadKeepsTheOrders_data() {
  QTest::addColumn<bool>("timeOut");
  QTest::newRow("server error") << false;
  QTest::newRow("time-out") << true;
}

// One failed read of the pending orders (a 500, or no answer in time) keeps the
// orders held, while the positions read with it renews the positions; where none
// are held for the account (a restart), the failure is said.
void ForexSessionTicketsTest::failedOrdersReadKeepsTheOrders() {
  QFETCH(bool, timeOut);
  ForexSessionHarness h;
  h.client->setDefaultTimeouts(2'000, 300);
  h.positionsByAccount["a1"] = Json::array({position("p1", "EURUSD")});
  h.ordersByAccount["a1"] = Json::array({Json{
      {"id", "o1"}, {"accountId", "a1"}, {"symbol", "EURUSD"}, {"type", "LIMIT"}, {"side", "BUY"}, {"price", 1.05}}});
  bool failing = false;
  h.server.setGate([&](const backend::RecordedRequest& r) -> std::optional<backend::Reply> {
    if (!failing || r.path != test::kOrdersPath) return std::nullopt;
    backend::Reply reply = backend::Reply::json(Json{{"message", "Internal server error"}}, 500);
    return timeOut ? reply.heldBack() : reply;
  });
  const auto restore = qScopeGuard([&] {
    h.server.setGate({});
    h.server.releaseHeld();
  });
  loadOneAccount(h);
  QVERIFY(test::waitUntil([&] { return h.s().pendingOrders().size() == 1; }));

  failing = true;
  h.positionsByAccount["a1"] = Json::array({position("p1", "EURUSD"), position("p2", "GBPUSD")});
  auto orders = record<QList<ForexOrder>>(h.s(), &ForexSession::pendingOrdersStream);
  const int failed = h.server.countTo(test::kOrdersPath);
  test::await(h.s().refreshTickets());
  QCOMPARE(h.server.countTo(test::kOrdersPath), failed + 1);
  QCOMPARE(idsOf(h.s().openPositions()), QStringList({"p1", "p2"}));
  QCOMPARE(idsOf(h.s().pendingOrders()), QStringList({"o1"}));
  for (const QList<ForexOrder>& list : *orders) QCOMPARE(idsOf(list), QStringList({"o1"}));
  QVERIFY(!h.s().ordersLoadError());  // read before: the failure is not said

  // A restart while the orders read fails: none are held (the cache keeps none), the
  // positions come, and the failure is said until a read of the orders succeeds.
  h.restart();
  test::await(h.s().initialize());
  QVERIFY(test::waitUntil([&] { return h.s().ordersLoadError().has_value(); }));
  QCOMPARE(*h.s().ordersLoadError(),
           timeOut ? QStringLiteral("Connection timeout") : QStringLiteral("Internal server error"));
  QVERIFY(h.s().pendingOrders().isEmpty());
  QCOMPARE(idsOf(h.s().openPositions()), QStringList({"p1", "p2"}));
  QVERIFY(h.s().ticketsLoaded());
  QVERIFY(!h.s().ticketsLoadError());

  // The backend is well again: the next read brings them (one asked after this, not
  // one still waiting for its failure).
  failing = false;
  test::await(h.s().refreshTicketsAfterOrder());
  QCOMPARE(idsOf(h.s().pendingOrders()), QStringList({"o1"}));
  QVERIFY(!h.s().ordersLoadError());
}

void ForexSessionTicketsTest::noActiveAccountPublishesEmptyLists() {
  ForexSessionHarness h;
  auto positions = record<QList<ForexPosition>>(h.s(), &ForexSession::openPositionsStream);
  auto orders = record<QList<ForexOrder>>(h.s(), &ForexSession::pendingOrdersStream);
  test::await(h.s().refreshTickets());
  QCOMPARE(positions->size(), 1);
  QCOMPARE(orders->size(), 1);
  QVERIFY(positions->first().isEmpty());
  h.clock.advance(ForexSession::kPositionsCacheWriteMs);
  QCOMPARE(h.prefs->getString(ForexSession::kCachedPositionsKey), QStringLiteral("[]"));
  QCOMPARE(h.server.countTo(test::kPositionsPath), 0);
}

// A refresh large enough to be read off the interface thread holds every position
// in the answer's order; an answer or a push of a million items is refused with a
// diagnostic and the held book stays as it was.
void ForexSessionTicketsTest::largeRefreshesAndRefusedOnes() {
  ForexSessionHarness h;
  Json many = Json::array();
  QStringList ids;
  for (int i = 0; i < 5'000; ++i) {
    const QByteArray id = "p" + QByteArray::number(i);
    many.push_back(position(id.constData(), i % 2 ? "EURUSD" : "GBPUSD"));
    ids.append(QString::fromLatin1(id));
  }
  QVERIFY(many.dump().size() > 300'000);  // past the size read on a worker thread
  h.positionsByAccount["a1"] = many;
  h.accounts = Json::array({account("a1", "1001", "LIVE")});
  h.startWithAccount();
  QVERIFY(test::waitUntil([&] { return h.s().openPositions().size() == ids.size(); }));
  QCOMPARE(idsOf(h.s().openPositions()), ids);
  QCOMPARE(h.s().openPositions().at(1).symbol, QStringLiteral("EURUSD"));

  // The start's refresh publishes before it ends (it subscribes the ids on a turn of
  // its own): end it first, or the refresh below would join it and ask for nothing.
  test::await(h.s().refreshTickets());
  auto published = record<QList<ForexPosition>>(h.s(), &ForexSession::openPositionsStream);
  QTest::ignoreMessage(QtWarningMsg, QRegularExpression("positions refresh failed.*too many items"));
  h.server.enqueue("GET", test::kPositionsPath,
                   backend::Reply::text(test::listOfItems(1'000'000, "{}", R"({"data":)", "}")));
  test::await(h.s().refreshTickets());
  QCOMPARE(idsOf(h.s().openPositions()), ids);
  QVERIFY(published->isEmpty());

  // The same over the socket: dropped unread, and the next push still merges.
  QTest::ignoreMessage(QtWarningMsg, QRegularExpression("dropped a message of \\d+ bytes unread.*too many items"));
  h.server.pushText(test::kSessionSocketPath, QString::fromLatin1(test::listOfItems(
                                                  1'000'000, "{}", R"({"type":"position_update","data":)", "}")));
  Json closed = position("p0", "GBPUSD");
  closed["status"] = "CLOSED";
  QVERIFY(h.pushPositions(Json::array({closed})));
  QCOMPARE(h.s().openPositions().size(), ids.size() - 1);
  QCOMPARE(h.s().openPositions().first().id, QStringLiteral("p1"));
}

// Account a1 holding p1, its socket open.
bool startHoldingP1(ForexSessionHarness& h) {
  h.accounts = Json::array({account("a1", "1001", "LIVE")});
  h.positionsByAccount["a1"] = Json::array({position("p1", "EURUSD")});
  test::await(h.s().initialize());
  return test::waitUntil([&] { return h.s().openPositions().size() == 1; }) && h.socketOpen();
}

// A "position_update" frame of `count` open positions q0, q1, ... (past the size
// read on a worker thread from a few thousand on).
QByteArray manyPositionsFrame(int count) {
  Json list = Json::array();
  for (int i = 0; i < count; ++i) list.push_back(position(("q" + std::to_string(i)).c_str(), "EURUSD"));
  const std::string text = Json{{"type", "position_update"}, {"data", list}}.dump();
  return QByteArray::fromStdString(text);
}

void ForexSessionTicketsTest::largePushesReadAsSmallOnes_data() {
  QTest::addColumn<QByteArray>("frame");
  const QByteArray many = manyPositionsFrame(4'000);
  QVERIFY(many.size() > kWorkerReadBytes);
  const QByteArray padding(kWorkerReadBytes, ' ');
  QTest::newRow("positions") << many;
  QTest::newRow("positions, odd rows") << QByteArray(
      R"({"type":"position_update","data":[1,"x",null,{"id":7,"lots":"0.5"},)" + many.mid(many.indexOf('[') + 1));
  QTest::newRow("order event, padded") << QByteArray(R"({"type":"order_update")" + padding + "}");
  QTest::newRow("price, padded") << QByteArray(R"({"type":"price","symbol":"EURUSD","bid":1.1,"ask":1.2)" + padding +
                                               "}");
  QTest::newRow("not JSON") << QByteArray(padding + "not json");
  QTest::newRow("cut off") << many.left(many.size() - 3);
  QTest::newRow("cut inside a text") << many.left(many.indexOf("q3900") + 2);
  QTest::newRow("unknown type") << QByteArray(R"({"type":"surprise")" + padding + "}");
  QTest::newRow("too many items") << test::listOfItems(100'000, "{}", R"({"type":"position_update","data":)", "}");
  QTest::newRow("too deep") << QByteArray(R"({"type":"position_update","data":)" + QByteArray(kWorkerReadBytes, '[') +
                                          QByteArray(kWorkerReadBytes, ']') + "}");
}

// A large frame is read on a worker thread with the same outcome as on the
// interface thread, and a small frame behind it still comes after it.
void ForexSessionTicketsTest::largePushesReadAsSmallOnes() {
  QFETCH(QByteArray, frame);
  QVERIFY(frame.size() >= kWorkerReadBytes);
  ForexSessionHarness h;
  QVERIFY(startHoldingP1(h));
  const QString text = QString::fromUtf8(frame);
  // Refused frames say so on qv.forex.socket, read here and on the worker alike.
  static QtMessageHandler previous = nullptr;
  previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (qstrcmp(context.category, "qv.forex.socket") != 0) previous(type, context, message);
  });
  auto restore = qScopeGuard([] { qInstallMessageHandler(previous); });
  const std::optional<ForexSocketMessage> expected = decodeForexSocketText(text);
  QList<QList<ForexPosition>> pushed;
  QStringList events;
  QObject::connect(h.socket.get(), &ForexWebSocketService::positionsStream, &h.s(),
                   [&](const QList<ForexPosition>& p) { pushed.append(p); });
  QObject::connect(h.socket.get(), &ForexWebSocketService::orderEventsStream, &h.s(),
                   [&](const QString& type) { events.append(type); });
  h.server.pushText(test::kSessionSocketPath, text);
  h.push(Json{{"type", "position_opened"}});  // the marker behind it
  QVERIFY(test::waitUntil([&] { return events.contains(QStringLiteral("position_opened")); }));
  QStringList before;
  const auto* positions = expected ? std::get_if<ForexSocketPositions>(&*expected) : nullptr;
  if (positions) before.append(QStringLiteral("position_update"));
  if (const auto* event = expected ? std::get_if<ForexSocketOrderEvent>(&*expected) : nullptr)
    before.append(event->type);
  QCOMPARE(events, before + QStringList{QStringLiteral("position_opened")});
  QCOMPARE(pushed.size(), positions ? 1 : 0);
  if (positions) QVERIFY(test::sameMessage(ForexSocketMessage(ForexSocketPositions{pushed.first()}), expected));
}

// A pushed list still being read when a refresh's answers are ready applies
// first; a push that comes after the answers waits for the refresh.
void ForexSessionTicketsTest::pushesAndRefreshesApplyInArrivalOrder() {
  ForexSessionHarness h;
  QVERIFY(startHoldingP1(h));
  QVERIFY(h.socket->framesWaiting() == 0);

  // The worker threads are held until every step is queued.
  WorkerGate gate;
  auto published = record<QList<ForexPosition>>(h.s(), &ForexSession::openPositionsStream);

  // 1. A large push of 3,000 new positions, waiting for a worker.
  h.server.pushText(test::kSessionSocketPath, QString::fromUtf8(manyPositionsFrame(3'000)));
  QVERIFY(test::waitUntil([&] { return h.socket->framesWaiting() == 1; }));
  // 2. A refresh whose (small) answers arrive after it: p1 and r1.
  h.positionsByAccount["a1"] = Json::array({position("p1", "EURUSD"), position("r1", "GBPUSD")});
  bool refreshed = false;
  auto refreshing = [&]() -> QCoro::Task<void> {
    co_await h.s().refreshTickets();
    refreshed = true;
  };
  QCoro::Task<void> refresh = refreshing();
  QVERIFY(test::waitUntil([&] { return h.socket->framesWaiting() == 2; }));
  // 3. A small push closing r1, after the answers.
  Json closed = position("r1", "GBPUSD");
  closed["status"] = "CLOSED";
  h.push(Json{{"type", "position_update"}, {"data", Json::array({closed})}});
  QVERIFY(test::waitUntil([&] { return h.socket->framesWaiting() == 3; }));
  QVERIFY(published->isEmpty());

  gate.open();
  QVERIFY(test::waitUntil([&] { return refreshed && h.socket->framesWaiting() == 0 && published->size() == 3; }));
  QCOMPARE(published->at(0).size(), 3'001);  // p1 and the pushed list
  QCOMPARE(idsOf(published->at(1)), QStringList({"p1", "r1"}));
  QCOMPARE(idsOf(published->at(2)), QStringList({"p1"}));
  QCOMPARE(idsOf(h.s().openPositions()), QStringList({"p1"}));
}

// A large frame still being read when the session and its socket go (sign-out, exit):
// its result is dropped, nothing touches the gone service.
void ForexSessionTicketsTest::frameStillBeingReadWhenTheSocketGoes() {
  auto h = std::make_unique<ForexSessionHarness>();
  QVERIFY(startHoldingP1(*h));

  WorkerGate gate;

  h->server.pushText(test::kSessionSocketPath, QString::fromUtf8(manyPositionsFrame(3'000)));
  QVERIFY(test::waitUntil([&] { return h->socket->framesWaiting() == 1; }));
  std::weak_ptr<ForexWebSocketService> socket = h->socket;
  h.reset();
  QVERIFY(socket.expired());

  gate.open();
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
}

// A large pushed list is merged into the held positions on the worker thread that
// reads it, so the interface thread only takes the result; a small push is merged
// in place. A merge made against a held list that changed meanwhile (a close shown
// while the frame was read) is dropped and the push merged again as it applies.
void ForexSessionTicketsTest::largePushMergedWhereItIsRead() {
  ForexSessionHarness h;
  QVERIFY(startHoldingP1(h));
  QMutex lock;
  QList<QThread*> mergedOn;
  setPushMergeProbeForTesting([&] {
    QMutexLocker locked(&lock);
    mergedOn.append(QThread::currentThread());
  });
  auto unset = qScopeGuard([] { setPushMergeProbeForTesting({}); });
  auto published = record<QList<ForexPosition>>(h.s(), &ForexSession::openPositionsStream);

  h.server.pushText(test::kSessionSocketPath, QString::fromUtf8(manyPositionsFrame(3'000)));
  Json closed = position("q5", "EURUSD");
  closed["status"] = "CLOSED";
  QVERIFY(h.pushPositions(Json::array({closed})));
  QCOMPARE(published->size(), 2);
  QCOMPARE(published->at(0).size(), 3'001);
  QCOMPARE(published->at(0).at(1).id, QStringLiteral("q0"));
  QCOMPARE(h.s().openPositions().size(), 3'000);
  QVERIFY(!h.s().holdsPosition("q5"));
  QVERIFY(h.s().holdsPosition("q2999"));
  {
    QMutexLocker locked(&lock);
    QCOMPARE(mergedOn.size(), 2);
    QVERIFY(mergedOn.at(0) != QThread::currentThread());
    QCOMPARE(mergedOn.at(1), QThread::currentThread());
    mergedOn.clear();
  }

  // p1 closes on screen while the next large push is read: the merge made on the
  // worker still holds it, so the push is merged again here.
  WorkerGate gate;
  Json moved = Json::parse(manyPositionsFrame(3'000).toStdString());
  for (Json& p : moved["data"]) p["stopLoss"] = 1.01;
  h.server.pushText(test::kSessionSocketPath, QString::fromStdString(moved.dump()));
  QVERIFY(test::waitUntil([&] { return h.socket->framesWaiting() == 1; }));
  h.s().applyOptimisticClose(QStringLiteral("p1"));
  gate.open();
  QVERIFY(test::waitUntil([&] { return h.socket->framesWaiting() == 0 && published->size() == 4; }));
  QCOMPARE(h.s().openPositions().size(), 3'000);
  QVERIFY(!h.s().holdsPosition("p1"));
  QCOMPARE(h.s().openPositions().first().id, QStringLiteral("q0"));
  QCOMPARE(h.s().openPositions().last().id, QStringLiteral("q5"));  // closed before, so it goes to the end
  QCOMPARE(h.s().openPositions().at(6).id, QStringLiteral("q7"));
  QCOMPARE(h.s().openPositions().at(6).stopLossPrice, std::optional<double>(1.01));
  QMutexLocker locked(&lock);
  QCOMPARE(mergedOn.size(), 2);
  QVERIFY(mergedOn.at(0) != QThread::currentThread());
  QCOMPARE(mergedOn.at(1), QThread::currentThread());
}

// ---- Pushed updates ------------------------------------------------------------------

void ForexSessionTicketsTest::mergeOfPushedPositions() {
  ForexSessionHarness h;
  h.positionsByAccount["a1"] = Json::array({position("p1", "EURUSD")});
  h.accounts = Json::array({account("a1", "1001", "LIVE")});
  test::await(h.s().initialize());
  QVERIFY(test::waitUntil([&] { return h.s().openPositions().size() == 1; }));
  QVERIFY(h.socketOpen());
  h.settle();
  h.s().flushCacheWrites();
  auto published = record<QList<ForexPosition>>(h.s(), &ForexSession::openPositionsStream);

  // A new open position goes to the end, and the socket follows every id.
  QVERIFY(h.pushPositions(Json::array({position("p2", "GBPUSD")})));
  QCOMPARE(idsOf(h.s().openPositions()), QStringList({"p1", "p2"}));
  QCOMPARE(published->size(), 1);
  // The cache follows within the write window.
  QCOMPARE(cachedPositionIds(*h.prefs), QStringList({"p1"}));
  QCOMPARE(cachedPositionIds(h), QStringList({"p1", "p2"}));
  QVERIFY(test::waitUntil(
      [&] { return h.frames().contains(R"({"type":"subscribe_positions","positionIds":["p1","p2"]})"); }));

  // A held position with a new stop loss is replaced in its place.
  Json moved = position("p1", "EURUSD");
  moved["stopLossPrice"] = 1.05;
  QVERIFY(h.pushPositions(Json::array({moved})));
  QCOMPARE(idsOf(h.s().openPositions()), QStringList({"p1", "p2"}));
  QCOMPARE(h.s().openPositions().first().stopLossPrice, std::optional<double>(1.05));
  QCOMPARE(published->size(), 2);

  // Only a new profit: nothing changes, nothing is published.
  moved["profit"] = 12.5;
  moved["currentPrice"] = 1.2;
  QVERIFY(h.pushPositions(Json::array({moved})));
  QCOMPARE(published->size(), 2);
  QVERIFY(!h.s().openPositions().first().profit);

  // A closed position leaves; a closed one that is not held changes nothing.
  Json closed = position("p2", "GBPUSD");
  closed["status"] = "CLOSED";
  QVERIFY(h.pushPositions(Json::array({closed})));
  QCOMPARE(idsOf(h.s().openPositions()), QStringList({"p1"}));
  QCOMPARE(published->size(), 3);
  QVERIFY(h.pushPositions(Json::array({closed})));
  QVERIFY(h.pushPositions(Json::array()));
  QCOMPARE(published->size(), 3);
}

// Thousands of ids are written on a turn of their own, as they stand by then: a
// position forgotten before that turn is not in what goes out.
void ForexSessionTicketsTest::largeSubscriptionsGoOutAsTheIdsStand() {
  ForexSessionHarness h;
  h.accounts = Json::array({account("a1", "1001", "LIVE")});
  test::await(h.s().initialize());
  QVERIFY(h.socketOpen());
  h.settle();
  const auto lastSent = [&] {
    const QStringList sent = h.frames().filter(u"subscribe_positions");
    return sent.isEmpty() ? QString() : sent.last();
  };
  QStringList ids;
  for (int i = 0; i < 1500; ++i) ids.append(QStringLiteral("big-%1").arg(i));
  ids.append(QStringLiteral("big-3"));  // a repeat: held once, sent as given

  test::await(h.socket->subscribePositions(ids));
  QCOMPARE(h.socket->subscribedPositionIds(), ids.mid(0, 1500));
  QVERIFY(test::waitUntil([&] { return lastSent() == forexSubscribePositionsCommand(ids); }));

  ids.append(QStringLiteral("big-1500"));
  auto subscribing = h.socket->subscribePositions(ids);
  h.socket->forgetPosition(QStringLiteral("big-7"));
  test::await(std::move(subscribing));
  QStringList held = ids.mid(0, 1500) << QStringLiteral("big-1500");
  held.removeOne(QStringLiteral("big-7"));
  QCOMPARE(h.socket->subscribedPositionIds(), held);
  QVERIFY(test::waitUntil([&] { return lastSent() == forexSubscribePositionsCommand(held); }));
}

void ForexSessionTicketsTest::mergeFollowsTheActiveAccount() {
  ForexSessionHarness h;
  h.accounts = Json::array({account("a1", "1001", "LIVE")});
  h.startWithAccount();
  Json none = position("p4", "USDJPY");
  none.erase("accountId");
  QVERIFY(h.pushPositions(Json::array(
      {position("p1", "EURUSD", "2002"), position("p2", "EURUSD", "1001"), position("p3", "EURUSD", "a1"), none})));
  QCOMPARE(idsOf(h.s().openPositions()), QStringList({"p2", "p3", "p4"}));
}

void ForexSessionTicketsTest::orderEventBurstGivesOneRefresh() {
  ForexSessionHarness h;
  h.accounts = Json::array({account("a1", "1001", "LIVE")});
  h.startWithAccount();
  h.server.clearRequests();

  const Json event{{"type", "order_update"}};
  QVERIFY(h.pushEvent(event));  // 0 ms
  h.clock.advance(100);
  QVERIFY(h.pushEvent(event));  // 100 ms
  h.clock.advance(100);
  QVERIFY(h.pushEvent(event));  // 200 ms
  h.clock.advance(219);
  h.settle();
  QCOMPARE(h.server.countTo(test::kPositionsPath), 0);
  h.clock.advance(1);  // 420 ms: 220 ms after the last event
  QVERIFY(h.waitForRequests(test::kPositionsPath, 1));
  h.clock.advance(2'000);
  h.settle();
  QCOMPARE(h.server.countTo(test::kPositionsPath), 1);
}

void ForexSessionTicketsTest::ticketTimerStaysQuietAfterPushes() {
  ForexSessionHarness h;
  h.accounts = Json::array({account("a1", "1001", "LIVE")});
  test::await(h.s().initialize());  // the 12 s timer starts now
  QVERIFY(test::waitUntil([&] { return h.s().activeAccount().has_value(); }));
  QVERIFY(h.socketOpen());
  h.settle();
  h.server.clearRequests();
  auto refreshes = [&] { return h.server.countTo(test::kPositionsPath); };
  // The positions come a little after they are asked for, as on a loaded machine: a
  // refresh asked for while one is still out joins it instead of asking again, so each
  // step below lets the refresh it started end before the clock moves on.
  h.server.setGate([&h](const backend::RecordedRequest& r) -> std::optional<backend::Reply> {
    if (r.path != test::kPositionsPath) return std::nullopt;
    return backend::Reply::json(Json{{"data", Json::array()}}).after(150);
  });
  const auto refreshEnded = [&](int count) {
    return h.waitForRequests(test::kPositionsPath, count) &&
           test::waitUntil([&] { return h.client->requestsInFlight() == 0; });
  };

  // A balance push does not quiet the timer.
  h.clock.advance(2'000);
  h.push(Json{{"type", "account_balance_update"}, {"accountId", "1001"}, {"data", Json{{"balance", 1}}}});
  QVERIFY(test::waitUntil([&] { return h.s().liveBalance().has_value(); }));
  h.clock.advance(10'000);  // 12 s
  QVERIFY(refreshEnded(1));

  // A position push at 14 s brings one refresh 220 ms later, then quiets the ticks at
  // 24 s (10 s after it) and 36 s (22 s after it); the tick at 48 s refreshes.
  h.clock.advance(2'000);
  QVERIFY(h.pushPositions(Json::array()));
  h.clock.advance(220);
  QVERIFY(refreshEnded(2));
  h.clock.advance(24'000 - 14'220);
  h.settle();
  QCOMPARE(refreshes(), 2);
  h.clock.advance(12'000);
  h.settle();
  QCOMPARE(refreshes(), 2);
  h.clock.advance(12'000);
  QVERIFY(refreshEnded(3));
}

// A backend that answers every "subscribe_positions" with all the open positions:
// the repeat changes nothing, so it brings no reload, and a reload that finds the
// same positions asks for nothing again.
void ForexSessionTicketsTest::snapshotPushesOnSubscribeSettle() {
  ForexSessionHarness h;
  h.accounts = Json::array({account("a1", "1001", "LIVE")});
  h.positionsByAccount["a1"] = Json::array({position("p1", "EURUSD"), position("p2", "XAUUSD")});
  h.server.onFrame(test::kSessionSocketPath, [&](backend::SocketPeer& peer, const QString& text) {
    if (json::text(json::find(json::parse(text.toUtf8()), "type")) != u"subscribe_positions") return;
    if (peer.socket) {
      const Json frame{{"type", "position_update"}, {"data", h.positionsByAccount.value("a1")}};
      peer.socket->sendTextMessage(QString::fromStdString(frame.dump()));
    }
  });
  test::await(h.s().initialize());
  QVERIFY(test::waitUntil([&] { return h.s().openPositions().size() == 2; }));
  QVERIFY(h.socketOpen());
  const auto subscribes = [&] {
    int n = 0;
    for (const QString& frame : h.frames()) n += frame.contains(u"subscribe_positions") ? 1 : 0;
    return n;
  };
  // Two seconds in steps of 100 ms, each step's answers and pushes let through.
  const auto run = [&](int ms) {
    for (int elapsed = 0; elapsed < ms; elapsed += 100) {
      h.clock.advance(100);
      QVERIFY(test::waitUntil([&] { return h.client->requestsInFlight() == 0; }));
      h.settle(30);
    }
  };
  run(2'000);
  const int refreshes = h.server.countTo(test::kPositionsPath);
  const int subscribed = subscribes();
  run(2'000);
  // The 12 s ticket timer has not come round: nothing at all is asked.
  QCOMPARE(h.server.countTo(test::kPositionsPath), refreshes);
  QCOMPARE(subscribes(), subscribed);
  QCOMPARE(idsOf(h.s().openPositions()), QStringList({"p1", "p2"}));

  // A real change still reloads, and the new set is asked for once.
  Json moved = position("p1", "EURUSD");
  moved["stopLossPrice"] = 1.05;
  h.positionsByAccount["a1"][0] = moved;
  QVERIFY(h.pushPositions(Json::array({moved})));
  h.clock.advance(ForexSession::kOrderEventRefreshDelayMs);
  QVERIFY(h.waitForRequests(test::kPositionsPath, refreshes + 1));
  run(1'000);
  QCOMPARE(h.server.countTo(test::kPositionsPath), refreshes + 1);
}

void ForexSessionTicketsTest::priceSymbolsForPositions_data() {
  QTest::addColumn<QStringList>("symbols");
  QTest::addColumn<QStringList>("expected");
  // The markets list USDJPY, not JPYUSD: only the pair the backend has prices the yen.
  QTest::newRow("listed conversion pair")
      << QStringList({"EURJPY", "XAUUSD"}) << QStringList({"EURJPY", "USDJPY", "XAUUSD"});
  QTest::newRow("no listed pair") << QStringList({"EURAUD"}) << QStringList({"EURAUD"});
  QTest::newRow("indices add nothing") << QStringList({"US30", " us30 ", ""}) << QStringList({"US30"});
  QTest::newRow("USD quotes add nothing") << QStringList({"eurusd", "GBPUSD"}) << QStringList({"EURUSD", "GBPUSD"});
}

void ForexSessionTicketsTest::priceSymbolsForPositions() {
  QFETCH(QStringList, symbols);
  QFETCH(QStringList, expected);
  ForexSessionHarness h;
  h.accounts = Json::array({account("a1", "1001", "LIVE")});
  h.marketsByAccount["a1"] = Json::array({market("EURJPY"), market("USDJPY"), market("XAUUSD"), market("EURAUD")});
  h.loadAccounts();
  QVERIFY(test::waitUntil([&] { return h.s().markets().size() == 4; }));
  QList<ForexPosition> positions;
  for (const QString& s : symbols) {
    ForexPosition p;
    p.symbol = s;
    positions.append(p);
  }
  QCOMPARE(h.s().priceSymbolsForPositions(positions), expected);
  QCOMPARE(h.s().priceSymbolsForSymbols(symbols), expected);
}

// A backend that follows exactly the ids of the last "subscribe_positions" and pushes
// a position's changes only while it follows it: the socket must follow every held
// position after fills, closes and pushes, and all of them again after a reconnect.
void ForexSessionTicketsTest::socketFollowsEveryHeldPosition_data() {
  QTest::addColumn<QStringList>("steps");
  QTest::newRow("a fill after others") << QStringList{"fill f1"};
  QTest::newRow("fills around a close") << QStringList{"fill f1", "close p2", "fill f2", "close f1", "fill f3"};
  QTest::newRow("pushed new and closed, then a fill") << QStringList{"push p4", "pushClose p1", "fill f1", "push p5"};
  QTest::newRow("opened and closed within one push") << QStringList{"pushOpenClose p4", "fill f1"};
  QTest::newRow("closed and opened again within one push") << QStringList{"pushCloseReopen p1", "fill f1"};
  QTest::newRow("a guess replaced by the server's record") << QStringList{"close p3", "guess", "fill f9"};
  QTest::newRow("a fill of a held id") << QStringList{"fill p2", "fill f1"};
}

void ForexSessionTicketsTest::socketFollowsEveryHeldPosition() {
  QFETCH(QStringList, steps);
  ForexSessionHarness h;
  h.accounts = Json::array({account("a1", "1001", "LIVE")});
  h.positionsByAccount["a1"] =
      Json::array({position("p1", "EURUSD"), position("p2", "XAUUSD"), position("p3", "EURUSD")});
  QSet<QString> followed;
  h.server.onFrame(test::kSessionSocketPath, [&](backend::SocketPeer&, const QString& text) {
    const Json frame = json::parse(text.toUtf8());
    if (json::text(json::find(frame, "type")) != u"subscribe_positions") return;
    followed.clear();
    for (const Json& id : frame.at("positionIds")) followed.insert(json::text(&id));
  });
  test::await(h.s().initialize());
  QVERIFY(test::waitUntil([&] { return h.s().openPositions().size() == 3; }));
  QVERIFY(h.socketOpen());
  const auto held = [&] {
    const QStringList ids = idsOf(h.s().openPositions());
    return QSet<QString>(ids.cbegin(), ids.cend());
  };
  QVERIFY(test::waitUntil([&] { return followed == held(); }));

  // Only a followed position's change is pushed; it lands when it gets through.
  double stop = 1.0;
  const auto changeReaches = [&](const QString& id) {
    if (!followed.contains(id)) return false;
    stop += 0.001;
    Json moved = position(id.toUtf8().constData(), "EURUSD");
    moved["stopLossPrice"] = stop;
    if (!h.pushPositions(Json::array({moved}))) return false;
    const auto& now = h.s().openPositions();
    return std::any_of(now.cbegin(), now.cend(), [&](const ForexPosition& p) {
      return p.id == id && p.stopLossPrice == std::optional<double>(stop);
    });
  };
  const auto fill = [&](const Json& result) {
    h.clock.advance(1);
    h.s().applyOptimisticEntryFromOrderResult(result, "a1", 100, "MARKET", "BUY", 1.1, 0.1, "EURUSD");
  };

  for (const QString& step : steps) {
    const QString verb = step.section(u' ', 0, 0);
    const QByteArray id = step.section(u' ', 1, 1).toUtf8();
    Json closed = position(id.constData(), "EURUSD");
    closed["status"] = "CLOSED";
    if (verb == u"fill") {
      fill(Json{{"positionId", id.constData()}, {"entryPrice", 1.1}});
    } else if (verb == u"guess") {
      fill(Json::object());
    } else if (verb == u"close") {
      h.s().applyOptimisticClose(QString::fromUtf8(id));
    } else if (verb == u"push") {
      QVERIFY(h.pushPositions(Json::array({position(id.constData(), "EURUSD")})));
    } else if (verb == u"pushClose") {
      QVERIFY(h.pushPositions(Json::array({closed})));
    } else if (verb == u"pushOpenClose") {
      QVERIFY(h.pushPositions(Json::array({position(id.constData(), "EURUSD"), closed})));
    } else if (verb == u"pushCloseReopen") {
      QVERIFY(h.pushPositions(Json::array({closed, position(id.constData(), "EURUSD", "a1", 1.2)})));
    }
    // After a fill or a pushed change the backend follows what is held (a close
    // needs no message: a closed position is not pushed again).
    if (verb != u"close") QVERIFY2(test::waitUntil([&] { return followed == held(); }), qPrintable(step));
    if (verb == u"fill" || verb == u"push") QVERIFY2(changeReaches(QString::fromUtf8(id)), qPrintable(step));
  }

  // A reconnect follows every held position again, in the held order. The backend
  // now lists what is held, so the refresh the pushes asked for keeps it.
  Json listed = Json::array();
  for (const ForexPosition& p : h.s().openPositions()) listed.push_back(p.toJson());
  h.positionsByAccount["a1"] = listed;
  h.server.dropSockets(test::kSessionSocketPath);
  QVERIFY(test::waitUntil([&] { return !h.peer() || !h.peer()->isOpen(); }));
  followed.clear();
  h.clock.advance(1'000);
  QVERIFY(h.socketOpen());
  QVERIFY(test::waitUntil([&] { return followed == held(); }));
  const QStringList sent = h.frames().filter(u"subscribe_positions");
  QVERIFY(!sent.isEmpty());
  QStringList ids;
  const Json first = json::parse(sent.first().toUtf8());
  for (const Json& id : first.at("positionIds")) ids.append(json::text(&id));
  QCOMPARE(ids, idsOf(h.s().openPositions()));
  for (const QString& id : ids) QVERIFY2(changeReaches(id), qPrintable(id));
}

// ---- Optimistic updates --------------------------------------------------------------

void ForexSessionTicketsTest::placeholderReplacedByServerRecord() {
  ForexSessionHarness h;
  loadOneAccount(h);  // an answer is entered only while an account is active
  auto published = record<QList<ForexPosition>>(h.s(), &ForexSession::openPositionsStream);
  h.s().applyOptimisticEntryFromOrderResult(Json::object(), "a1", 200, "market", "buy", 1.1000, 0.10, " eurusd ");
  QCOMPARE(h.s().openPositions().size(), 1);
  const ForexPosition guess = h.s().openPositions().first();
  QCOMPARE(guess.id, QStringLiteral("opt-pos-%1").arg(h.clock.nowMs()));
  QCOMPARE(guess.symbol, QStringLiteral("EURUSD"));
  QCOMPARE(guess.side, QStringLiteral("BUY"));
  QCOMPARE(guess.entryPrice, 1.1000);
  QCOMPARE(guess.leverage, std::optional<qint64>(200));
  // Shown, but not kept for the next start: the server has not answered for it.
  QCOMPARE(cachedPositionIds(h), QStringList());

  h.clock.advance(5);
  h.s().applyOptimisticEntryFromOrderResult(Json{{"positionId", 123}, {"entryPrice", 1.1002}}, "a1", std::nullopt,
                                            "MARKET", "BUY", 1.1000, 0.10, "EURUSD");
  QCOMPARE(idsOf(h.s().openPositions()), QStringList({"123"}));
  QCOMPARE(h.s().openPositions().first().entryPrice, 1.1002);
  QCOMPARE(h.s().openPositions().first().currentPrice, std::optional<double>(1.1002));
  QCOMPARE(h.s().openPositions().first().status, QStringLiteral("OPEN"));
  QCOMPARE(h.s().openPositions().first().profit, std::optional<double>(0));
  QCOMPARE(published->size(), 2);
  QCOMPARE(cachedPositionIds(h), QStringList({"123"}));
}

void ForexSessionTicketsTest::optimisticEntryRules() {
  ForexSessionHarness h;
  loadOneAccount(h);  // an answer is entered only while an account is active; it has no leverage
  auto& s = h.s();
  // Nothing to show: no id, no price and no requested price; or an entry price of 0.
  s.applyOptimisticEntryFromOrderResult(Json::object(), "a1", std::nullopt, "MARKET", "BUY", 0, 0.1, "EURUSD");
  s.applyOptimisticEntryFromOrderResult(Json{{"entryPrice", 0}}, "a1", std::nullopt, "MARKET", "BUY", 1.1, 0.1,
                                        "EURUSD");
  QVERIFY(s.openPositions().isEmpty());
  // A "price" of 0 falls back to the requested price; without leverage given or the account's: 100.
  s.applyOptimisticEntryFromOrderResult(Json{{"price", 0}, {"id", nullptr}}, "a1", std::nullopt, "MARKET", "SELL", 1.2,
                                        0.2, "GBPUSD");
  QCOMPARE(s.openPositions().size(), 1);
  QCOMPARE(s.openPositions().first().entryPrice, 1.2);
  QCOMPARE(s.openPositions().first().leverage, std::optional<qint64>(100));

  // Two guesses of one symbol and side with other lots: a result for 0.10 removes only that one.
  h.clock.advance(1);
  s.applyOptimisticEntryFromOrderResult(Json::object(), "a1", std::nullopt, "MARKET", "BUY", 1.1, 0.10, "EURUSD");
  const QString first = s.openPositions().last().id;
  h.clock.advance(1);
  s.applyOptimisticEntryFromOrderResult(Json::object(), "a1", std::nullopt, "MARKET", "BUY", 1.1, 0.20, "EURUSD");
  const QString second = s.openPositions().last().id;
  s.applyOptimisticEntryFromOrderResult(Json{{"positionId", "9"}}, "a1", std::nullopt, "MARKET", "BUY", 1.1,
                                        0.10 + 1e-9, "EURUSD");
  QStringList ids = idsOf(s.openPositions());
  QVERIFY(!ids.contains(first));
  QVERIFY(ids.contains(second));
  QCOMPARE(ids.last(), QStringLiteral("9"));

  // A pending order: the result's id, the requested price when it gives none.
  auto orders = record<QList<ForexOrder>>(s, &ForexSession::pendingOrdersStream);
  s.applyOptimisticEntryFromOrderResult(Json{{"id", 77}}, "a1", std::nullopt, "limit", "buy", 1.0950, 0.1, "EURUSD",
                                        1.09, 1.12);
  QCOMPARE(s.pendingOrders().size(), 1);
  const ForexOrder order = s.pendingOrders().first();
  QCOMPARE(order.id, QStringLiteral("77"));
  QCOMPARE(order.price, std::optional<double>(1.0950));
  QCOMPARE(order.status, QStringLiteral("OPEN"));
  QCOMPARE(order.type, QStringLiteral("LIMIT"));
  QCOMPARE(order.stopLossPrice, std::optional<double>(1.09));
  QCOMPARE(orders->size(), 1);
  // The same id again replaces it in place.
  s.applyOptimisticEntryFromOrderResult(Json{{"id", "77"}, {"price", 1.0960}}, "a1", std::nullopt, "LIMIT", "BUY",
                                        1.0950, 0.1, "EURUSD");
  QCOMPARE(s.pendingOrders().size(), 1);
  QCOMPARE(s.pendingOrders().first().price, std::optional<double>(1.0960));
}

void ForexSessionTicketsTest::optimisticModifyAndClose() {
  ForexSessionHarness h;
  Json withStop = position("p1", "EURUSD");
  withStop["stopLossPrice"] = 1.05;
  // The server may list an id twice; closing it removes every copy.
  h.positionsByAccount["a1"] =
      Json::array({withStop, position("p2", "GBPUSD"), position("p9", "USDJPY"), position("p9", "USDJPY")});
  loadOneAccount(h);
  QVERIFY(test::waitUntil([&] { return h.s().openPositions().size() == 4; }));
  auto& s = h.s();
  auto published = record<QList<ForexPosition>>(s, &ForexSession::openPositionsStream);

  s.applyOptimisticModify("p1", std::nullopt, 1.25, /*clearStopLoss=*/true);
  QVERIFY(!s.openPositions().first().stopLossPrice);
  QCOMPARE(s.openPositions().first().takeProfitPrice, std::optional<double>(1.25));
  s.applyOptimisticModify("p1", 1.07, std::nullopt, false, /*clearTakeProfit=*/true);
  QCOMPARE(s.openPositions().first().stopLossPrice, std::optional<double>(1.07));
  QVERIFY(!s.openPositions().first().takeProfitPrice);
  s.applyOptimisticModify("p1", std::nullopt, std::nullopt);  // nothing given: both stay
  QCOMPARE(s.openPositions().first().stopLossPrice, std::optional<double>(1.07));
  QCOMPARE(published->size(), 3);
  s.applyOptimisticModify("nope", 1.0, 2.0);
  QCOMPARE(published->size(), 3);

  s.applyOptimisticClose("nope");
  QCOMPARE(published->size(), 3);
  s.applyOptimisticClose("p9");
  QCOMPARE(idsOf(s.openPositions()), QStringList({"p1", "p2"}));
  s.applyOptimisticClose("p2");
  QCOMPARE(idsOf(s.openPositions()), QStringList({"p1"}));
  QCOMPARE(cachedPositionIds(h), QStringList({"p1"}));
  QCOMPARE(published->size(), 5);
}

// ---- Preference cache ----------------------------------------------------------------

void ForexSessionTicketsTest::cacheKeepsTheConfirmedLevels_data() {
  QTest::addColumn<QString>("answer");
  QTest::addColumn<double>("cached");
  QTest::newRow("no answer yet") << "none" << 1.075;
  QTest::newRow("refused") << "refused" << 1.075;
  QTest::newRow("taken") << "taken" << 1.0755;
}

// A stop loss changed in the book before the backend answered is not the position's
// own until it does: the positions cache keeps the level the server confirmed, so a
// crash and a restart while the reads fail shows that one, not the one asked for.
void ForexSessionTicketsTest::cacheKeepsTheConfirmedLevels() {
  QFETCH(QString, answer);
  QFETCH(double, cached);
  ForexSessionHarness h;
  Json p1 = position("p1", "EURUSD");
  p1["stopLossPrice"] = 1.075;
  h.positionsByAccount["a1"] = Json::array({p1});
  loadOneAccount(h);
  QVERIFY(test::waitUntil([&] { return h.s().holdsPosition("p1"); }));
  h.settle();

  // The modify's answer, and the reads after it, come late or never.
  const QString modifyPath = QStringLiteral("/api/forex/trade/positions/modify");
  const bool taken = answer == u"taken";
  h.server.on("POST", modifyPath,
              answer == u"none" ? backend::Reply::json(Json{{"message", "Modified"}}).heldBack()
              : taken           ? backend::Reply::json(Json{{"message", "Modified"}})
                                : backend::Reply::json(Json{{"message", "Invalid stop loss"}}, 400));
  bool readsFail = false;
  h.server.setGate([&](const backend::RecordedRequest& r) -> std::optional<backend::Reply> {
    const bool reads = r.path == test::kPositionsPath || r.path == test::kOrdersPath || r.path == test::kAccountsPath;
    if (!reads) return std::nullopt;
    if (readsFail) return backend::Reply::json(Json{{"message", "Internal server error"}}, 500);
    return backend::Reply::json(Json{{"data", Json::array()}}).heldBack();
  });
  const auto restore = qScopeGuard([&] {
    h.server.setGate({});
    h.server.releaseHeld();
  });
  if (taken) {
    // The backend took the new level: the book's read after it is what comes late.
    h.positionsByAccount["a1"][0]["stopLossPrice"] = 1.0755;
  }
  runDetached(h.s().trading().modifyLevels(
      ForexLevelsIntent{.accountId = "a1", .positionId = "p1", .stopLoss = 1.0755, .formerStopLoss = 1.075},
      ForexShowRule::beforeAnswer));
  QVERIFY(h.server.waitForRequests(1, 5000, modifyPath));
  h.settle(100);
  h.clock.advance(ForexSession::kPositionsCacheWriteMs);
  QCOMPARE(cachedStopLoss(h, "p1"), std::optional<double>(cached));

  // The process is killed, and the app starts again while the account's reads fail.
  readsFail = true;
  h.restart();
  test::await(h.s().initialize());
  QCOMPARE(h.s().activeAccount()->id, QStringLiteral("a1"));
  QCOMPARE(idsOf(h.s().openPositions()), QStringList({"p1"}));
  QCOMPARE(h.s().openPositions().first().stopLossPrice, std::optional<double>(cached));
  h.settle(200);
  QCOMPARE(h.s().openPositions().first().stopLossPrice, std::optional<double>(cached));
}

// A tick after a quiet interval is written at once; the ticks of the next
// interval together when it ends, with the newest prices; a quiet one writes nothing.
void ForexSessionTicketsTest::pricesCacheWrittenAtMostEveryFourSeconds() {
  ForexSessionHarness h;
  const auto prefs = startCountingWithOnePosition(h);
  QVERIFY(prefs);
  h.clock.advance(2 * ForexSession::kPricesPersistIntervalMs);
  prefs->priceWrites = 0;
  prefs->positionWrites = 0;
  QVERIFY(h.pushPrice("EURUSD", 1.1000, 1.1002));
  QCOMPARE(prefs->priceWrites, 1);
  QCOMPARE(cachedBid(*prefs, "EURUSD"), 1.1000);

  // Forty ticks, one every 100 ms, fill the interval: one write, once it has ended.
  for (int i = 1; i <= 40; ++i) {
    h.clock.advance(100);
    h.socket->handleText(priceFrame("EURUSD", 1.1000 + i * 0.0001));
  }
  QCOMPARE(prefs->priceWrites, 1);
  QCOMPARE(cachedBid(*prefs, "EURUSD"), 1.1000);
  h.clock.advance(ForexSession::kPositionsCacheWriteMs);
  QCOMPARE(prefs->priceWrites, 2);
  QCOMPARE(cachedBid(*prefs, "EURUSD"), 1.1040);

  h.clock.advance(3 * ForexSession::kPricesPersistIntervalMs);
  QCOMPARE(prefs->priceWrites, 2);
  // After the quiet interval a tick is written at once again.
  h.socket->handleText(priceFrame("EURUSD", 1.1050));
  QCOMPARE(prefs->priceWrites, 3);
  QCOMPARE(cachedBid(*prefs, "EURUSD"), 1.1050);

  // A position change meanwhile is written after its own second, not the prices' interval.
  h.clock.advance(100);
  h.socket->handleText(priceFrame("EURUSD", 1.1060));
  h.clock.advance(100);
  emit h.socket->positionsStream({withStopLoss("p1", 1.2)});
  h.clock.advance(ForexSession::kPositionsCacheWriteMs);
  QCOMPARE(prefs->positionWrites, 1);
  QCOMPARE(prefs->priceWrites, 3);
  h.clock.advance(ForexSession::kPricesPersistIntervalMs);
  QCOMPARE(prefs->priceWrites, 4);
  QCOMPARE(cachedBid(*prefs, "EURUSD"), 1.1060);

  // A wall clock set back does not hold the prices' writes back.
  h.clock.setNow(h.clock.nowMs() - 60'000);
  h.socket->handleText(priceFrame("EURUSD", 1.1070));
  QCOMPARE(prefs->priceWrites, 5);
  QCOMPARE(cachedBid(*prefs, "EURUSD"), 1.1070);
}

void ForexSessionTicketsTest::pricesCacheKeepsTheOldestSixty() {
  ForexSessionHarness h;
  QList<ForexPriceTick> seeded;
  for (int i = 0; i < 75; ++i) {
    seeded.append(ForexPriceTick::fromJson(
        Json{{"symbol", json::toStd(QStringLiteral("S%1").arg(i, 2, 10, QLatin1Char('0')))}, {"price", 1.0 + i}},
        "cache"));
  }
  h.socket->seedCachedPrices(seeded);
  test::await(h.s().initialize());
  QVERIFY(h.socketOpen());
  h.settle();
  QVERIFY(h.pushPrice("EURUSD", 1.1000, 1.1002));
  const Json cached = json::parse(json::toStd(*h.prefs->getString(ForexSession::kCachedPricesKey)));
  QCOMPARE(cached.size(), size_t(60));
  QCOMPARE(cached[0]["symbol"].get<std::string>(), std::string("S00"));
  QCOMPARE(cached[59]["symbol"].get<std::string>(), std::string("S59"));
}

void ForexSessionTicketsTest::restartShowsCachedStateBeforeTheBackendAnswers() {
  ForexSessionHarness h;
  h.accounts = Json::array({account("d1", "1001", "DEMO"), account("a1", "2001", "LIVE")});
  h.positionsByAccount["a1"] = Json::array({position("p1", "EURUSD")});
  test::await(h.s().initialize());
  QVERIFY(test::waitUntil([&] { return h.s().openPositions().size() == 1; }));
  QVERIFY(h.socketOpen());
  h.settle();
  QVERIFY(h.pushPrice("EURUSD", 1.1000, 1.1002));
  QVERIFY(h.prefs->containsKey(ForexSession::kCachedPricesKey));

  // After a restart the backend is slow; the cached state shows at once.
  h.restart();
  h.server.clearRequests();
  h.server.enqueue("GET", test::kAccountsPath, backend::Reply::json(Json{{"data", h.accounts}}).after(500));
  h.server.enqueue("GET", test::kPositionsPath, backend::Reply::json(Json{{"data", Json::array()}}).after(500));
  auto accounts = record<QList<ForexAccount>>(h.s(), &ForexSession::accountsStream);
  auto active = record<std::optional<ForexAccount>>(h.s(), &ForexSession::activeAccountStream);
  auto positions = record<QList<ForexPosition>>(h.s(), &ForexSession::openPositionsStream);
  const QString cachedPositions = *h.prefs->getString(ForexSession::kCachedPositionsKey);

  test::await(h.s().initialize());
  QCOMPARE(accounts->size(), 1);
  QCOMPARE(accounts->first().size(), 2);
  QCOMPARE(accounts->first().first().id, QStringLiteral("a1"));
  QCOMPARE(active->size(), 1);
  QCOMPARE(active->first()->id, QStringLiteral("a1"));
  QCOMPARE(positions->size(), 1);
  QCOMPARE(idsOf(positions->first()), QStringList({"p1"}));
  QCOMPARE(*h.prefs->getString(ForexSession::kCachedPositionsKey), cachedPositions);  // not rewritten
  QCOMPARE(h.socket->latestPrices().value("EURUSD").source, QStringLiteral("websocket"));
  QCOMPARE(h.socket->latestPrices().value("EURUSD").bid, std::optional<double>(1.1000));
  // With an account restored, tickets and markets are asked for at once, while the
  // account list is still on its way.
  QVERIFY(h.waitForRequests(test::kPositionsPath, 1));
  QVERIFY(h.waitForRequests(test::kMarketsPath, 1));
  QVERIFY(h.waitForRequests(test::kAccountsPath, 1));
  QCOMPARE(accounts->size(), 1);
  h.settle(700);
}

void ForexSessionTicketsTest::hydrationFilters() {
  ForexSessionHarness h;
  h.prefs->setString(ForexSession::kCachedPricesKey, "not json");
  h.prefs->setString(
      ForexSession::kCachedAccountsKey,
      R"([{"id":"d1","type":"DEMO"},{"id":"l1","type":"LIVE","status":"CLOSED"},{"id":"","type":"LIVE"}])");
  const QString positions = R"([
    {"id":"p1","accountId":"d1","symbol":"EURUSD","status":"CLOSED"},
    {"id":"","accountId":"d1","symbol":"EURUSD","status":"OPEN"},
    {"id":"p3","accountId":"zz","symbol":"EURUSD","status":"OPEN"},
    {"id":"p4","accountId":"d1","symbol":"EURUSD","status":"open"},
    {"id":"p5","symbol":"GBPUSD","status":"OPEN","closedAt":"2024-01-01T00:00:00Z"}])";
  h.prefs->setString(ForexSession::kCachedPositionsKey, positions);
  h.server.enqueue("GET", test::kAccountsPath, backend::Reply::json(Json::array()).after(300));

  test::await(h.s().initialize());
  QStringList accountIds;
  for (const auto& a : h.s().accounts()) accountIds.append(a.id);
  QCOMPARE(accountIds, QStringList({"l1", "d1"}));
  QCOMPARE(h.s().activeAccount()->id, QStringLiteral("d1"));
  QVERIFY(!h.prefs->containsKey(ForexSession::kActiveAccountKey));  // restoring saves no choice
  QCOMPARE(idsOf(h.s().openPositions()), QStringList({"p4"}));
  QCOMPARE(*h.prefs->getString(ForexSession::kCachedPositionsKey), positions);
  QVERIFY(h.waitForRequests(test::kAccountsPath, 1));
  h.settle(400);
}

void ForexSessionTicketsTest::positionChangesWriteTheCacheOncePerWindow() {
  ForexSessionHarness h;
  const auto prefs = startCountingWithOnePosition(h);
  QVERIFY(prefs);
  h.clock.advance(ForexSession::kPositionsCacheWriteMs);
  prefs->positionWrites = 0;

  // 100 pushes within the window: one write, a second after the first, with the last state.
  for (int i = 1; i <= 100; ++i) emit h.socket->positionsStream({withStopLoss("p1", 1.0 + i * 0.001)});
  QCOMPARE(*h.s().openPositions().first().stopLossPrice, 1.1);
  QCOMPARE(prefs->positionWrites, 0);
  h.clock.advance(ForexSession::kPositionsCacheWriteMs - 1);
  QCOMPARE(prefs->positionWrites, 0);
  h.clock.advance(1);
  QCOMPARE(prefs->positionWrites, 1);
  const Json cached = json::parse(json::toStd(*prefs->getString(ForexSession::kCachedPositionsKey)));
  QCOMPARE(cached[0]["stopLossPrice"].get<double>(), 1.1);
  h.clock.advance(10 * ForexSession::kPositionsCacheWriteMs);
  QCOMPARE(prefs->positionWrites, 1);

  // A push, a refresh, a fill, a modify and a close within one window: one write,
  // holding the last of them.
  emit h.socket->positionsStream({withStopLoss("p1", 1.2)});
  test::await(h.s().refreshTickets());
  h.s().applyOptimisticEntryFromOrderResult(Json{{"positionId", "p7"}, {"entryPrice", 1.09}}, "a1", 100, "MARKET",
                                            "BUY", 1.09, 0.1, "EURUSD");
  h.s().applyOptimisticEntryFromOrderResult(Json{{"positionId", "p8"}, {"entryPrice", 1.09}}, "a1", 100, "MARKET",
                                            "SELL", 1.09, 0.1, "EURUSD");
  h.s().applyOptimisticModify("p7", 1.05, std::nullopt);
  h.s().applyOptimisticClose("p8");
  QCOMPARE(prefs->positionWrites, 1);
  h.clock.advance(ForexSession::kPositionsCacheWriteMs);
  QCOMPARE(prefs->positionWrites, 2);
  QCOMPARE(cachedPositionIds(*prefs), QStringList({"p1", "p7"}));
  // The stop loss shown before the backend answered for it is not p7's own yet: the
  // cache keeps p7 without one.
  const Json written = json::parse(json::toStd(*prefs->getString(ForexSession::kCachedPositionsKey)));
  QVERIFY(written[1]["stopLossPrice"].is_null());
  h.s().confirmLevels("p7");
  h.clock.advance(ForexSession::kPositionsCacheWriteMs);
  QCOMPARE(prefs->positionWrites, 3);
  const Json confirmed = json::parse(json::toStd(*prefs->getString(ForexSession::kCachedPositionsKey)));
  QCOMPARE(confirmed[1]["stopLossPrice"].get<double>(), 1.05);
  h.settle();
}

void ForexSessionTicketsTest::quitRightAfterAPushKeepsIt() {
  QTemporaryDir dir;
  const QString path = dir.filePath("preferences.json");
  ForexSessionHarness h;
  h.session =
      std::make_unique<ForexSession>(h.service, h.socket, std::make_shared<FilePreferencesStore>(path), h.clock);
  h.accounts = Json::array({account("a1", "1001", "LIVE")});
  h.positionsByAccount["a1"] = Json::array({position("p1", "EURUSD")});
  h.startWithAccount();
  QVERIFY(test::waitUntil([&] { return h.s().openPositions().size() == 1; }));
  h.settle();
  h.clock.advance(ForexSession::kPositionsCacheWriteMs);
  QVERIFY(h.pushPrice("EURUSD", 1.1000, 1.1002));
  QCOMPARE(cachedBid(FilePreferencesStore(path), "EURUSD"), 1.1000);
  QVERIFY(test::waitUntil([&] { return cachedPositionIdsInFile(path) == QStringList({"p1"}); }));

  // The application quits right after a push and a tick that wait for their
  // windows: the file holds them.
  QVERIFY(h.pushPositions(Json::array({position("p2", "GBPUSD")})));
  h.socket->handleText(priceFrame("EURUSD", 1.1010));
  QCOMPARE(cachedPositionIdsInFile(path), QStringList({"p1"}));
  QCOMPARE(cachedBid(FilePreferencesStore(path), "EURUSD"), 1.1000);
  QVERIFY(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection));
  QCOMPARE(cachedPositionIdsInFile(path), QStringList({"p1", "p2"}));
  QCOMPARE(cachedBid(FilePreferencesStore(path), "EURUSD"), 1.1010);

  // The session closes right after a fill, a push and a tick: the same.
  h.s().applyOptimisticEntryFromOrderResult(Json{{"positionId", "p4"}, {"entryPrice", 1.27}}, "a1", 100, "MARKET",
                                            "BUY", 1.27, 0.1, "GBPUSD");
  QVERIFY(h.pushPositions(Json::array({position("p3", "USDJPY")})));
  h.socket->handleText(priceFrame("EURUSD", 1.1020));
  h.session.reset();
  QCOMPARE(cachedPositionIdsInFile(path), QStringList({"p1", "p2", "p4", "p3"}));
  QVERIFY(!FilePreferencesStore(path).containsKey(ForexSession::kCachedPositionsKey));
  QCOMPARE(cachedBid(FilePreferencesStore(path), "EURUSD"), 1.1020);
}

void ForexSessionTicketsTest::signOutRightAfterAChangeLeavesNoCache() {
  ForexSessionHarness h;
  h.accounts = Json::array({account("a1", "1001", "LIVE")});
  h.positionsByAccount["a1"] = Json::array({position("p1", "EURUSD")});
  h.startWithAccount();
  QVERIFY(test::waitUntil([&] { return h.s().openPositions().size() == 1; }));
  h.s().flushCacheWrites();
  QVERIFY(h.prefs->containsKey(ForexSession::kCachedPositionsKey));

  // The write waiting for a push is dropped with the user's data, not made later.
  emit h.socket->positionsStream({withStopLoss("p1", 1.2)});
  h.s().clearUserData();
  QVERIFY(!h.prefs->containsKey(ForexSession::kCachedPositionsKey));
  h.clock.advance(2 * ForexSession::kPositionsCacheWriteMs);
  h.s().flushCacheWrites();
  QVERIFY(!h.prefs->containsKey(ForexSession::kCachedPositionsKey));
  h.settle();
}

// A session on the preferences file, with account a1 active and its positions `ids` loaded.
struct FileCacheSession {
  QTemporaryDir dir;
  QString path = dir.filePath("preferences.json");
  ForexSessionHarness h;

  void start(std::initializer_list<const char*> ids) {
    h.session =
        std::make_unique<ForexSession>(h.service, h.socket, std::make_shared<FilePreferencesStore>(path), h.clock);
    h.accounts = Json::array({account("a1", "1001", "LIVE")});
    Json positions = Json::array();
    for (const char* id : ids) positions.push_back(position(id, "EURUSD"));
    h.positionsByAccount["a1"] = positions;
    h.startWithAccount();
    QVERIFY(test::waitUntil([&] { return h.s().openPositions().size() == qsizetype(ids.size()); }));
    h.settle();
  }
  void fill(const char* id) {
    h.s().applyOptimisticEntryFromOrderResult(Json{{"positionId", id}, {"entryPrice", 1.09}}, "a1", 100, "MARKET",
                                              "BUY", 1.09, 0.1, "EURUSD");
  }
  QString file() const { return ForexPositionsCacheText::fileBeside(path); }
};

// The positions cache has a file of its own (the preferences file is rewritten whole
// at every change), built and written on a worker: the interface thread goes on
// while the write waits, a write at exit comes after the one under way, and a
// restart reads the file.
void ForexSessionTicketsTest::positionsCacheFileIsWrittenOnAWorker() {
  FileCacheSession f;
  f.start({"p1"});
  f.h.clock.advance(ForexSession::kPositionsCacheWriteMs);
  QVERIFY(test::waitUntil([&] { return cachedPositionIdsInFile(f.path) == QStringList({"p1"}); }));
  QVERIFY(!FilePreferencesStore(f.path).containsKey(ForexSession::kCachedPositionsKey));
  {
    WorkerGate gate;
    f.fill("p2");
    f.h.clock.advance(ForexSession::kPositionsCacheWriteMs);
    f.fill("p3");  // while the write of p1, p2 waits
    QCOMPARE(idsOf(f.h.s().openPositions()), QStringList({"p1", "p2", "p3"}));
    QCOMPARE(cachedPositionIdsInFile(f.path), QStringList({"p1"}));
    gate.open();
  }
  QVERIFY(test::waitUntil([&] { return cachedPositionIdsInFile(f.path) == QStringList({"p1", "p2"}); }));
  {
    // The application quits while a write waits for the worker: the exit's write
    // comes after it and holds the newest list.
    WorkerGate gate;
    f.h.clock.advance(ForexSession::kPositionsCacheWriteMs);
    f.fill("p4");
    f.h.s().flushCacheWrites();
    QCOMPARE(cachedPositionIdsInFile(f.path), QStringList({"p1", "p2", "p3", "p4"}));
    gate.open();
  }
  QCOMPARE(cachedPositionIdsInFile(f.path), QStringList({"p1", "p2", "p3", "p4"}));

  // A restart shows the cached positions before the backend answers.
  f.h.session.reset();
  f.h.session = std::make_unique<ForexSession>(f.h.service, f.h.socket, std::make_shared<FilePreferencesStore>(f.path),
                                               f.h.clock);
  test::await(f.h.s().initialize());
  QCOMPARE(idsOf(f.h.s().openPositions()), QStringList({"p1", "p2", "p3", "p4"}));
  f.h.settle();
}

void ForexSessionTicketsTest::accountsAndPricesCachesReachTheFileOnAWorker_data() {
  QTest::addColumn<bool>("accounts");  // else a price tick
  QTest::newRow("an accounts answer") << true;
  QTest::newRow("a price tick") << false;
}

// The preferences file is flushed to the disk at every write, which a busy disk
// holds for a good part of a second: the accounts and prices caches, written after
// every accounts answer and every few seconds of prices, go to the file from a
// worker. The session shows the change while the write waits, the file gets it
// once a worker is free, and the exit writes what still waits.
void ForexSessionTicketsTest::accountsAndPricesCachesReachTheFileOnAWorker() {
  QFETCH(bool, accounts);
  FileCacheSession f;
  f.start({"p1"});
  f.h.s().flushCacheWrites();
  QCOMPARE(accountIdsInFile(f.path), QStringList({"a1"}));
  const auto changeWaitsForAWorker = [&](double bid) {
    if (accounts) {
      const QByteArray n = QByteArray::number(f.h.accounts.size() + 1);
      f.h.accounts.push_back(account(("a" + n).constData(), ("100" + n).constData(), "DEMO"));
      test::await(f.h.s().refreshAccounts());
    } else {
      f.h.clock.advance(ForexSession::kPricesPersistIntervalMs + 1);
      QVERIFY(f.h.pushPrice("EURUSD", bid, bid + 0.0002));
    }
  };
  {
    WorkerGate gate;
    changeWaitsForAWorker(1.1000);
    if (accounts) {
      QCOMPARE(idsOf(f.h.s().accounts()), QStringList({"a1", "a2"}));
      QCOMPARE(accountIdsInFile(f.path), QStringList({"a1"}));
    } else {
      QCOMPARE(f.h.socket->latestPrices().value("EURUSD").bid, 1.1000);
      QCOMPARE(bidInFile(f.path, "EURUSD"), 0.0);
    }
    gate.open();
  }
  if (accounts) {
    QVERIFY(test::waitUntil([&] { return accountIdsInFile(f.path) == QStringList({"a1", "a2"}); }));
  } else {
    QVERIFY(test::waitUntil([&] { return bidInFile(f.path, "EURUSD") == 1.1000; }));
  }
  {
    // The program ends while a write waits for a worker: the exit writes it.
    WorkerGate gate;
    changeWaitsForAWorker(1.1010);
    f.h.s().flushCacheWrites();
    if (accounts) {
      QCOMPARE(accountIdsInFile(f.path), QStringList({"a1", "a2", "a3"}));
    } else {
      QCOMPARE(bidInFile(f.path, "EURUSD"), 1.1010);
    }
    gate.open();
  }
}

// A cache written into the preferences by an earlier version still loads and moves
// to its own file; a damaged file is dropped as a cache.
void ForexSessionTicketsTest::positionsCacheFromThePreferencesStillLoads() {
  FileCacheSession f;
  {
    FilePreferencesStore earlier(f.path);
    Json cached = Json::array({position("c1", "EURUSD"), position("c2", "GBPUSD")});
    earlier.setString(ForexSession::kCachedPositionsKey, json::toQString(cached.dump()));
  }
  f.h.accounts = Json::array({account("a1", "1001", "LIVE")});
  f.h.positionsByAccount["a1"] = Json::array({position("c1", "EURUSD"), position("c2", "GBPUSD")});
  f.h.session = std::make_unique<ForexSession>(f.h.service, f.h.socket, std::make_shared<FilePreferencesStore>(f.path),
                                               f.h.clock);
  test::await(f.h.s().initialize());
  QCOMPARE(idsOf(f.h.s().openPositions()), QStringList({"c1", "c2"}));
  QVERIFY(!FilePreferencesStore(f.path).containsKey(ForexSession::kCachedPositionsKey));
  // The account's own read has come (on a busy machine it takes longer than a settle).
  QVERIFY(test::waitUntil([&] { return f.h.s().ticketsLoaded(); }));
  f.h.settle();
  f.h.clock.advance(ForexSession::kPositionsCacheWriteMs);
  QVERIFY(test::waitUntil([&] { return cachedPositionIdsInFile(f.path) == QStringList({"c1", "c2"}); }));

  f.h.session.reset();
  {
    QFile damaged(f.file());
    QVERIFY(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    damaged.write("[{\"id\": \"c1\", \"sym");
  }
  f.h.session = std::make_unique<ForexSession>(f.h.service, f.h.socket, std::make_shared<FilePreferencesStore>(f.path),
                                               f.h.clock);
  test::await(f.h.s().initialize());
  QVERIFY(f.h.s().openPositions().isEmpty());
  QVERIFY(test::waitUntil([&] { return f.h.s().openPositions().size() == 2; }));  // the backend's list
  f.h.settle();
}

// A sign-out while a write of the user's positions waits for the worker: the wipe
// stands, the worker writes nothing afterwards.
void ForexSessionTicketsTest::signOutWhileTheCacheIsWrittenLeavesNoFile() {
  FileCacheSession f;
  f.start({"p1"});
  f.h.clock.advance(ForexSession::kPositionsCacheWriteMs);
  QVERIFY(test::waitUntil([&] { return QFile::exists(f.file()); }));
  {
    WorkerGate gate;
    f.fill("p2");
    f.h.clock.advance(ForexSession::kPositionsCacheWriteMs);  // the write is the worker's now
    f.h.s().clearUserData();
    QVERIFY(!QFile::exists(f.file()));
    gate.open();
  }
  QVERIFY(!QFile::exists(f.file()));
  f.h.s().flushCacheWrites();
  QVERIFY(!QFile::exists(f.file()));
  QVERIFY(!FilePreferencesStore(f.path).containsKey(ForexSession::kCachedPositionsKey));
  f.h.settle();
}

// Prices belong to nobody: a sign-out keeps their cache and the write that waits.
void ForexSessionTicketsTest::signOutKeepsThePricesWrite() {
  ForexSessionHarness h;
  h.accounts = Json::array({account("a1", "1001", "LIVE")});
  h.positionsByAccount["a1"] = Json::array({position("p1", "EURUSD")});
  h.startWithAccount();
  QVERIFY(test::waitUntil([&] { return h.s().openPositions().size() == 1; }));
  QVERIFY(h.socketOpen());
  h.settle();
  h.clock.advance(2 * ForexSession::kPricesPersistIntervalMs);
  h.socket->handleText(priceFrame("EURUSD", 1.1000));
  h.clock.advance(100);
  h.socket->handleText(priceFrame("EURUSD", 1.1010));
  emit h.socket->positionsStream({withStopLoss("p1", 1.2)});
  h.s().clearUserData();
  QCOMPARE(cachedBid(*h.prefs, "EURUSD"), 1.1000);
  h.clock.advance(ForexSession::kPricesPersistIntervalMs);
  QCOMPARE(cachedBid(*h.prefs, "EURUSD"), 1.1010);
  QVERIFY(!h.prefs->containsKey(ForexSession::kCachedPositionsKey));
  h.settle();
}

// Pushes into a held book: a change is replaced in its place, a new position goes
// to the end, a close drops it and the rows after it keep answering to their ids
// (a later push finds them), and one closed and opened again in a push goes last.
void ForexSessionTicketsTest::pushesMergeIntoTheHeldBook_data() {
  QTest::addColumn<QList<Json>>("pushes");
  QTest::addColumn<QStringList>("ids");
  QTest::addColumn<QList<double>>("stops");  // of the positions in `ids`, 0 for none

  const auto open = [](const char* id, double stop = 0) {
    Json p = position(id, "EURUSD");
    if (stop > 0) p["stopLossPrice"] = stop;
    return p;
  };
  const auto closed = [&](const char* id) {
    Json p = open(id);
    p["status"] = "CLOSED";
    return p;
  };
  QTest::newRow("change in place") << QList<Json>{Json::array({open("p2", 1.2)})} << QStringList{"p0", "p1", "p2", "p3"}
                                   << QList<double>{0, 0, 1.2, 0};
  QTest::newRow("close, then a change after it")
      << QList<Json>{Json::array({closed("p1")}), Json::array({open("p3", 1.3)}), Json::array({open("p2", 1.2)})}
      << QStringList{"p0", "p2", "p3"} << QList<double>{0, 1.2, 1.3};
  QTest::newRow("two closes and a change in one push")
      << QList<Json>{Json::array({closed("p0"), open("p3", 1.3), closed("p2"), closed("p9")}),
                     Json::array({open("p3", 1.4)})}
      << QStringList{"p1", "p3"} << QList<double>{0, 1.4};
  QTest::newRow("a new one, then an earlier one closes")
      << QList<Json>{Json::array({open("p4", 1.4)}), Json::array({closed("p0")}), Json::array({open("p4", 1.5)})}
      << QStringList{"p1", "p2", "p3", "p4"} << QList<double>{0, 0, 0, 1.5};
  QTest::newRow("closed and opened again in one push")
      << QList<Json>{Json::array({closed("p1"), open("p1", 1.1), open("p2", 1.2)}), Json::array({open("p1", 1.6)})}
      << QStringList{"p0", "p2", "p3", "p1"} << QList<double>{0, 1.2, 0, 1.6};
}

void ForexSessionTicketsTest::pushesMergeIntoTheHeldBook() {
  QFETCH(QList<Json>, pushes);
  QFETCH(QStringList, ids);
  QFETCH(QList<double>, stops);
  ForexSessionHarness h;
  h.accounts = Json::array({account("a1", "1001", "LIVE")});
  h.positionsByAccount["a1"] = Json::array(
      {position("p0", "EURUSD"), position("p1", "EURUSD"), position("p2", "EURUSD"), position("p3", "EURUSD")});
  h.startWithAccount();
  QVERIFY(test::waitUntil([&] { return h.s().openPositions().size() == 4; }));
  h.settle();

  for (const Json& push : pushes) {
    QList<ForexPosition> list;
    for (const Json& p : push) list.append(ForexPosition::fromJson(p));
    emit h.socket->positionsStream(list);
  }
  QCOMPARE(idsOf(h.s().openPositions()), ids);
  QList<double> held;
  for (const ForexPosition& p : h.s().openPositions()) held.append(p.stopLossPrice.value_or(0));
  QCOMPARE(held, stops);
  // The cache holds the same list once written.
  h.s().flushCacheWrites();
  QCOMPARE(cachedPositionIds(h), ids);
}

// The cache text is always the whole list serialised in order, however much of it
// comes from the texts kept since the last write.
void ForexSessionTicketsTest::cacheTextSerialisesOnlyChangedPositions() {
  const auto record = [](const char* id, double stop) {
    Json p = position(id, "EURUSD");
    p["stopLossPrice"] = stop;
    p["openedAt"] = "2024-03-01T10:00:00.000Z";
    return ForexPosition::fromJson(p);
  };
  const auto wholeText = [](const QList<ForexPosition>& positions) {
    Json array = Json::array();
    for (const ForexPosition& p : positions) array.push_back(p.toJson());
    return json::toQString(array.dump());
  };
  ForexPositionsCacheText text;
  struct Step {
    QList<ForexPosition> positions;
    qsizetype serialised;
  };
  const QList<Step> steps{
      {{record("a", 1.1), record("b", 1.2), record("c", 1.3)}, 3},
      {{record("a", 1.1), record("b", 1.25), record("c", 1.3)}, 1},  // one stop moved
      {{record("c", 1.3), record("a", 1.1)}, 0},                     // one gone, the rest moved
      {{record("c", 1.3), record("a", 1.1), record("b", 1.25)}, 1},  // b again: not kept since it went
      {{}, 0},
      {{record("a", 1.1), record("a", 1.2)}, 2},  // one id twice, each as it is
  };
  for (const Step& step : steps) {
    QCOMPARE(text.textOf(step.positions), wholeText(step.positions));
    QCOMPARE(text.lastSerialised(), step.serialised);
  }
}
