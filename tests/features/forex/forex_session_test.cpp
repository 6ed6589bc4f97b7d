/*
 * Runs a forex session against a scripted backend, a test socket, an in-memory preferences store
 * and a clock the tests move by hand, and checks what the session holds, publishes, saves and
 * sends. A typical test fills the harness's accounts, markets and positions, starts the session,
 * waits for its loads, then attaches recorders so that they count just the changes that follow.
 * Time-driven work is set off by advancing the clock, while network answers arrive in real time
 * and have to be waited for. Much of the code guards one rule: the session may pick a first
 * account by itself, but it does not replace the trader's own choice with another account. Order
 * requests are counted per account, so a test can show that a refused trade was sent nowhere.
 */
#include "features/forex/forex_session_test.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <algorithm>

#include "core/async/retry_schedule.h"
#include "core/errors/exceptions.h"
#include "core/storage/file_preferences_store.h"
#include "core/storage/user_data_cleaner.h"
#include "features/forex/data/services/forex_load_recovery.h"
#include "features/forex/data/services/forex_positions_cache_text.h"
#include "features/forex/data/services/forex_trading.h"
#include "features/forex/forex_registrations.h"
#include "features/forex/forex_session_harness.h"
#include "injection/service_registry.h"

using namespace qv;
using test::account;
using test::ForexSessionHarness;
using test::idsOf;
using test::market;
using test::record;

namespace {

// Keeps the records' own order and spelling, so a comparison with the result checks both. A market
// sent as "gbpusd" stays lower-case here even where the session publishes the symbol as "GBPUSD".
QStringList symbolsOf(const QList<ForexMarket>& markets) {
  QStringList out;
  for (const auto& m : markets) out.append(m.symbol);
  return out;
}

}  // namespace

// ---- Start-up ------------------------------------------------------------------------

void ForexSessionTest::initialisesWithStoredPreferredAccount() {
  // The saved id decides which account opens. With nothing saved the LIVE account l1 would be
  // picked, so finding d1 active shows that the stored choice was read.
  ForexSessionHarness h;
  h.accounts = Json::array({account("l1", "2001", "LIVE"), account("d1", "1001", "DEMO")});
  h.marketsByAccount["d1"] = Json::array(
      {market("EURUSD", "ACTIVE", "forex"), market("GBPUSD", "ACTIVE", "forex"), market("XAUUSD", "ACTIVE", "metals")});
  h.prefs->setString(ForexSession::kActiveAccountKey, "d1");

  test::await(h.s().initialize());
  // The end of initialize() does not promise loaded markets, so the test polls for them before it
  // looks at anything that depends on them.
  QVERIFY(test::waitUntil([&] { return h.s().markets().size() == 3; }));
  QCOMPARE(h.s().activeAccount()->id, QStringLiteral("d1"));
  QCOMPARE(idsOf(h.s().accounts()), QStringList({"l1", "d1"}));
  QVERIFY(h.countFor(test::kMarketsPath, "d1") >= 1);
  QVERIFY(h.countFor(test::kPositionsPath, "d1") >= 1);

  // One status request per group, then the statuses are known.
  QVERIFY(test::waitUntil([&] { return h.s().marketStatusFor("XAUUSD").has_value(); }));
  // The lower-case lookup finds the status as well. Statuses are fetched per category: EURUSD and
  // GBPUSD share "forex" and XAUUSD has "metals", so three markets cost two requests.
  QVERIFY(h.s().marketStatusFor("eurusd")->isOpen);
  QCOMPARE(h.server.countTo(test::kStatusPath), 2);

  // The socket quotes the account's symbols and follows its accounts.
  QVERIFY(test::waitUntil([&] {
    return h.socket->effectivePriceSymbols() == QStringList({"EURUSD", "GBPUSD", "XAUUSD"});
  }));
  // Both logins have to stand in one and the same frame. Two frames naming one account each would
  // not pass, since a subscription replaces the set that is followed.
  QVERIFY(test::waitUntil([&] {
    for (const QString& f : h.frames()) {
      if (f.contains("subscribe_accounts") && f.contains("1001") && f.contains("2001")) return true;
    }
    return false;
  }));

  // A watchlist edit persists and survives a new session object.
  auto saved = record<QStringList>(h.s(), &ForexSession::watchlistStream);
  // Entered in lower case, but published and saved as "GBPUSD". The recorder was attached just
  // before, so the single entry it holds is this edit.
  h.s().addQuote("gbpusd");
  QCOMPARE(*saved, QList<QStringList>{QStringList({"GBPUSD"})});
  QCOMPARE(h.prefs->getStringList(ForexSession::kWatchlistKey), QStringList({"GBPUSD"}));
  h.settle();
  h.newSession();
  // The watchlist can be read before initialize(), as it comes from the preferences.
  // quotesForDisplay() returns market records, so it has to wait until the markets are loaded
  // again.
  QCOMPARE(h.s().watchlist(), QStringList({"GBPUSD"}));
  test::await(h.s().initialize());
  QVERIFY(test::waitUntil([&] { return h.s().markets().size() == 3; }));
  QCOMPARE(symbolsOf(h.s().quotesForDisplay()), QStringList({"GBPUSD"}));
  h.settle();
}

void ForexSessionTest::defaultSymbolAndInterval_data() {
  // A QVariant column can tell "nothing stored" (an invalid variant) from "an empty text stored"
  // (a valid one). Both must end in the defaults, yet they take different paths: in the first case
  // the key does not exist.
  QTest::addColumn<QVariant>("storedSymbol");
  QTest::addColumn<QVariant>("storedInterval");
  QTest::addColumn<QString>("symbol");
  QTest::addColumn<QString>("interval");
  QTest::newRow("nothing stored") << QVariant() << QVariant() << "EURUSD"
                                  << "15m";
  QTest::newRow("empty texts") << QVariant("") << QVariant("") << "EURUSD"
                               << "15m";
  QTest::newRow("stored") << QVariant("GBPUSD") << QVariant("1h") << "GBPUSD"
                          << "1h";
}

void ForexSessionTest::defaultSymbolAndInterval() {
  QFETCH(QVariant, storedSymbol);
  QFETCH(QVariant, storedInterval);
  QFETCH(QString, symbol);
  QFETCH(QString, interval);
  ForexSessionHarness h;
  if (storedSymbol.isValid()) h.prefs->setString(ForexSession::kActiveSymbolKey, storedSymbol.toString());
  if (storedInterval.isValid()) h.prefs->setString(ForexSession::kChartIntervalKey, storedInterval.toString());
  // Before initialize() the session still shows the default symbol, also in the row where GBPUSD
  // is stored. The stored choice takes effect with initialize(), which is why the order of these
  // checks matters.
  QCOMPARE(h.s().activeSymbol(), QStringLiteral("EURUSD"));
  test::await(h.s().initialize());
  QCOMPARE(h.s().activeSymbol(), symbol);
  QCOMPARE(h.s().chartInterval(), interval);
  QVERIFY(h.waitForRequests(test::kAccountsPath, 1));
  h.settle();
}

// ---- Accounts and balances -----------------------------------------------------------

void ForexSessionTest::preferredAccount_data() {
  QTest::addColumn<QByteArray>("accounts");
  QTest::addColumn<QString>("saved");
  QTest::addColumn<QString>("chosen");
  QTest::addColumn<QStringList>("order");
  // The saved choice afterwards: only ever the trader's own, never the session's pick.
  QTest::addColumn<QString>("savedAfter");
  // One blocked LIVE account, one usable LIVE account whose type is written in lower case, and a
  // DEMO account listed first by the backend. Together they separate three questions: how the list
  // is ordered, which account may trade, and which one is chosen.
  const QByteArray three = R"([{"id":"d1","accountId":"1001","type":"DEMO"},
    {"id":"l1","accountId":"2001","type":"LIVE","status":"CLOSED"},
    {"id":"l2","accountId":"2002","type":"live"}])";
  // LIVE accounts come before DEMO ones, and accounts of the same kind keep the backend's order:
  // d1, l1, l2 becomes l1, l2, d1. The type is compared without regard to case, or l2 would sort
  // with the DEMO account.
  const QStringList liveFirst = {"l1", "l2", "d1"};
  // l1 leads the list but is CLOSED, so the pick falls to l2. Nothing is saved, because a pick of
  // the session must stay distinguishable from a choice of the trader at the next start.
  QTest::newRow("no saved id: first tradable LIVE") << three << ""
                                                    << "l2" << liveFirst << "";
  QTest::newRow("saved demo") << three << "d1"
                              << "d1" << liveFirst << "d1";
  QTest::newRow("saved blocked live stays chosen") << three << "l1"
                                                   << "l1" << liveFirst << "l1";
  // The saved text may be a login instead of an id. "1001" is the login of d1, so d1 becomes
  // active and the saved value is rewritten to "d1".
  QTest::newRow("saved login, id written back") << three << "1001"
                                                << "d1" << liveFirst << "d1";
  // With no tradable account the session still shows one, the first after sorting, which is l1.
  // The status "  banned " counts as blocked despite its blanks and lower case.
  QTest::newRow("all blocked: first of LIVE-first order")
      << QByteArray(R"([{"id":"d1","type":"DEMO","status":"  banned "},
                       {"id":"l1","type":"LIVE","status":"CLOSED"},
                       {"id":"l2","type":"LIVE","status":"suspended"}])")
      << ""
      << "l1" << liveFirst << "";
  // Order and choice differ here: l1 still sorts first as LIVE, but it is DISABLED, so d1 is
  // chosen. An empty status must not be taken for a blocked one.
  QTest::newRow("empty status is tradable")
      << QByteArray(R"([{"id":"d1","type":"DEMO","status":""},{"id":"l1","type":"LIVE","status":"DISABLED"}])") << ""
      << "d1" << QStringList({"l1", "d1"}) << "";
}

void ForexSessionTest::preferredAccount() {
  QFETCH(QByteArray, accounts);
  QFETCH(QString, saved);
  QFETCH(QString, chosen);
  QFETCH(QStringList, order);
  QFETCH(QString, savedAfter);
  ForexSessionHarness h;
  h.accounts = json::parse(accounts);
  // An empty text in the row means that the key is left out altogether, so that the session meets
  // a store without a saved choice.
  if (!saved.isEmpty()) h.prefs->setString(ForexSession::kActiveAccountKey, saved);
  auto published = record<QList<ForexAccount>>(h.s(), &ForexSession::accountsStream);

  const auto answer = test::await(h.s().refreshAccounts());
  // The caller gets the sorted list, the same order that accounts() holds afterwards, and not the
  // order of the backend's answer.
  QCOMPARE(idsOf(answer), order);
  QCOMPARE(idsOf(h.s().accounts()), order);
  QCOMPARE(published->size(), 1);
  QCOMPARE(h.s().activeAccount()->id, chosen);
  // Separates the active account from the saved one. In the first row l2 is active while the saved
  // text stays empty.
  QCOMPARE(h.prefs->getString(ForexSession::kActiveAccountKey).value_or(QString()), savedAfter);
  QCOMPARE(json::parse(json::toStd(*h.prefs->getString(ForexSession::kCachedAccountsKey))).size(),
           size_t(order.size()));
  h.loadAccounts();
}

void ForexSessionTest::emptyAccountListClearsMarketsAndTickets() {
  ForexSessionHarness h;
  h.accounts = Json::array({account("a1", "1001", "LIVE")});
  h.marketsByAccount["a1"] = Json::array({market("EURUSD")});
  h.positionsByAccount["a1"] = Json::array({test::position("p1", "EURUSD")});
  h.ordersByAccount["a1"] = Json::array({Json{{"id", "o1"}, {"symbol", "EURUSD"}, {"type", "LIMIT"}}});
  h.loadAccounts();
  QVERIFY(test::waitUntil([&] { return h.s().openPositions().size() == 1 && h.s().markets().size() == 1; }));
  QCOMPARE(h.s().pendingOrders().size(), 1);

  // The recorders are attached after the first load has settled, so each count below belongs to
  // the empty answer alone. Attached earlier, they would also hold the first load's publications.
  auto active = record<std::optional<ForexAccount>>(h.s(), &ForexSession::activeAccountStream);
  auto live = record<std::optional<ForexAccountBalanceUpdate>>(h.s(), &ForexSession::liveBalanceStream);
  auto markets = record<QList<ForexMarket>>(h.s(), &ForexSession::marketsStream);
  auto positions = record<QList<ForexPosition>>(h.s(), &ForexSession::openPositionsStream);
  auto orders = record<QList<ForexOrder>>(h.s(), &ForexSession::pendingOrdersStream);

  h.accounts = Json::array();
  QVERIFY(test::await(h.s().refreshAccounts()).isEmpty());
  QVERIFY(!h.s().activeAccount());
  QVERIFY(h.s().markets().isEmpty());
  QVERIFY(h.s().openPositions().isEmpty());
  QVERIFY(h.s().pendingOrders().isEmpty());
  // Each stream announces the clearing exactly once. A second announcement would make listeners
  // redraw for nothing, and none at all would leave the old rows on screen.
  QCOMPARE(active->size(), 1);
  QVERIFY(!active->first());
  QCOMPARE(live->size(), 1);
  QVERIFY(!live->first());
  QCOMPARE(markets->size(), 1);
  QVERIFY(markets->first().isEmpty());
  QCOMPARE(positions->size(), 1);
  QVERIFY(positions->first().isEmpty());
  QCOMPARE(orders->size(), 1);
  QCOMPARE(h.prefs->getString(ForexSession::kCachedAccountsKey), QStringLiteral("[]"));
  // The two caches are written differently: the accounts are on record as soon as the refresh
  // ends, while the positions are written after a delay. Checking the positions before moving the
  // clock could still find the old row.
  h.clock.advance(ForexSession::kPositionsCacheWriteMs);  // the positions follow within the window
  QCOMPARE(h.prefs->getString(ForexSession::kCachedPositionsKey), QStringLiteral("[]"));
  h.settle();
}

void ForexSessionTest::failedAccountFetchReachesCallerAndKeepsState() {
  ForexSessionHarness h;
  h.accounts = Json::array({account("a1", "1001", "LIVE")});
  h.loadAccounts();
  const QString cached = *h.prefs->getString(ForexSession::kCachedAccountsKey);
  // The queued reply is used for the next accounts request. The error has to reach the caller as
  // an exception and must not pass for an empty list, which would clear the active account as in
  // the test above.
  h.server.enqueue("GET", test::kAccountsPath, backend::Reply::json(Json{{"message", "Server down"}}, 500));
  QVERIFY_THROWS_EXCEPTION(AppException, test::await(h.s().refreshAccounts()));
  QCOMPARE(idsOf(h.s().accounts()), QStringList({"a1"}));
  QCOMPARE(h.s().activeAccount()->id, QStringLiteral("a1"));
  // The cached text has to be identical, not just similar, so a failed fetch writes nothing over
  // the last good list.
  QCOMPARE(*h.prefs->getString(ForexSession::kCachedAccountsKey), cached);
}

namespace {

// An answer nested deeper than the client reads.
Json nestedTooDeeply() {
  // Each round wraps the value in a new one-element array. After 300 rounds around the empty array
  // there are 301 levels.
  Json deep = Json::array();
  for (int i = 0; i < 300; ++i) deep = Json::array({deep});
  return deep;
}

// The ways a load can be refused. They travel through the data table as plain ints and are cast
// back in the test. They differ in where the answer breaks down: the text, the parsing, the HTTP
// status or the usable content.
enum class Refusal { nestedTooDeeply, notUtf8, nan, serverError, noUsableIds };

backend::Reply refusalReply(Refusal refusal) {
  switch (refusal) {
    case Refusal::nestedTooDeeply:
      return backend::Reply::json(nestedTooDeeply());
    case Refusal::notUtf8:
      // Sent as raw text because the JSON library refuses to serialise a string that is not valid
      // UTF-8. The byte 0xff cannot occur in UTF-8, and the escaped quote right after it ends the
      // hex escape.
      return backend::Reply::text("{\"data\":[{\"symbol\":\"EUR\xff\"}]}");
    case Refusal::nan:
      // NaN is not JSON, and the JSON library would write such a number as null, so the text is
      // spelled out by hand.
      return backend::Reply::text("{\"data\":[{\"symbol\":NaN}]}");
    // This answer parses and carries no error status. It still has to count as a failed load:
    // treating it as "no accounts" would tell an account holder that there are none.
    case Refusal::noUsableIds:
      // Records of a real account whose ids no request could name.
      return backend::Reply::json(json::parse(
          R"({"data": [{"id": null, "accountId": "12345678", "type": "LIVE", "balance": 900}, {"id": {"$oid": "5f1"}}]})"));
    // Leaves the switch for the 503 reply after it, which also gives the function a return value
    // for an int that matches no case.
    case Refusal::serverError:
      break;
  }
  return backend::Reply::json(Json{{"message", "Service unavailable"}}, 503);
}

}  // namespace

void ForexSessionTest::refusedLoadShowsItsErrorUntilOneLoads_data() {
  QTest::addColumn<bool>("accounts");  // else the markets
  QTest::addColumn<int>("refusal");
  QTest::newRow("markets nested too deeply") << false << int(Refusal::nestedTooDeeply);
  QTest::newRow("markets not UTF-8") << false << int(Refusal::notUtf8);
  QTest::newRow("markets with NaN") << false << int(Refusal::nan);
  QTest::newRow("accounts nested too deeply") << true << int(Refusal::nestedTooDeeply);
  QTest::newRow("accounts server error") << true << int(Refusal::serverError);
  QTest::newRow("accounts without usable ids") << true << int(Refusal::noUsableIds);
}

void ForexSessionTest::refusedLoadShowsItsErrorUntilOneLoads() {
  QFETCH(bool, accounts);
  QFETCH(int, refusal);
  ForexSessionHarness h;
  h.scriptTerminal();
  // One test body covers both loads. The failing path alone gets the handler below; the rest of
  // the start is answered by the scripted terminal.
  const QString path = accounts ? test::kAccountsPath : test::kMarketsPath;
  bool refusing = true;
  // The handler reads the flag by reference, so setting it to false further down changes the
  // answers from then on without a new handler.
  h.server.on("GET", path, [&](const backend::RecordedRequest& r) {
    if (refusing) return refusalReply(Refusal(refusal));
    const Json data = accounts ? h.accounts : h.marketsByAccount.value(r.query.queryItemValue("accountId"));
    return backend::Reply::json(Json{{"data", data}});
  });
  ForexLoadRecovery& recovery = h.s().loadRecovery();
  test::await(h.s().initialize());
  QVERIFY(test::waitUntil([&] { return recovery.error().has_value(); }));
  const QString expected =
      accounts ? QStringLiteral("Could not load your trading accounts: ") : QStringLiteral("Could not load symbols: ");
  // The message must go on after the fixed opening words, so the trader also sees a reason and not
  // just that something failed.
  QVERIFY2(recovery.error()->startsWith(expected) && recovery.error()->size() > expected.size(),
           qPrintable(*recovery.error()));
  QVERIFY(recovery.isFailing(accounts ? ForexLoad::accounts : ForexLoad::markets));
  QCOMPARE(recovery.nextPauseMs(), std::optional<qint64>(ForexLoadRecovery::kFirstPauseMs));
  QVERIFY(h.s().markets().isEmpty());
  // A failed accounts load leaves no active account, but it must not be mistaken for a backend
  // that answered with an empty list; answeredNoAccounts() keeps the two apart.
  if (accounts) QVERIFY(!h.s().activeAccount() && !h.s().answeredNoAccounts());

  // Asked for again after the pause, the backend well now: everything loads.
  refusing = false;
  // The clock is moved by exactly the first pause, and the test calls no refresh itself. Whatever
  // loads now was asked for by the recovery schedule.
  h.clock.advance(ForexLoadRecovery::kFirstPauseMs);
  QVERIFY(test::waitUntil([&] { return h.s().markets().size() == 5 && h.s().activeAccount().has_value(); }));
  // One success has to reset the whole state: the shown error, the waiting pause and the count of
  // failures in a row. A count left over would make the next failure start with a longer pause.
  QCOMPARE(recovery.error(), std::nullopt);
  QCOMPARE(recovery.nextPauseMs(), std::nullopt);
  QCOMPARE(recovery.failuresInRow(), 0);
}

void ForexSessionTest::failedLoadIsTriedAgainWithGrowingPauses() {
  ForexSessionHarness h;
  h.scriptTerminal();
  bool refusing = true;
  // Every markets request fails while the flag is set, so the pauses grow without a success in
  // between to reset them.
  h.server.on("GET", test::kMarketsPath, [&](const backend::RecordedRequest& r) {
    if (refusing) return backend::Reply::json(nestedTooDeeply());
    return backend::Reply::json(Json{{"data", h.marketsByAccount.value(r.query.queryItemValue("accountId"))}});
  });
  ForexLoadRecovery& recovery = h.s().loadRecovery();
  h.startWithAccount();
  QVERIFY(test::waitUntil([&] { return recovery.nextPauseMs().has_value(); }));

  // 1, 2, 4 ... 60 s between tries, and 60 s from then on.
  for (const qint64 pause : {1'000, 2'000, 4'000, 8'000, 16'000, 32'000, 60'000, 60'000}) {
    // Each pause doubles the last until the limit: after 32 s the next would be 64 s, which is cut
    // to 60 s. The second 60'000 in the list shows that the pause then stays there.
    QCOMPARE(recovery.nextPauseMs(), std::optional<qint64>(pause));
    const int asked = h.server.countTo(test::kMarketsPath);
    // Stops one millisecond short of the pause and then takes the last one. With a pause of 4'000
    // the schedule still waits at 3'999 and the request goes out at 4'000. nextPauseMs() keeps
    // naming the full pause and does not count down.
    h.clock.advance(pause - 1);
    QCOMPARE(recovery.nextPauseMs(), std::optional<qint64>(pause));  // not yet
    h.clock.advance(1);
    QVERIFY(h.server.waitForRequests(asked + 1, 5000, test::kMarketsPath));
    // The request has been sent, but the next pause exists once its failed answer was handled.
    // Without this wait the next round could read the schedule too early.
    QVERIFY(test::waitUntil([&] { return recovery.nextPauseMs().has_value(); }));
  }

  // The retry button tries at once; a success ends the schedule and the next
  // failure starts again from one second.
  refusing = false;
  // The clock is not moved here, so the load that follows comes from retryNow() itself.
  recovery.retryNow();
  QVERIFY(test::waitUntil([&] { return h.s().markets().size() == 5; }));
  QCOMPARE(recovery.error(), std::nullopt);
  refusing = true;
  // A failed market load ends this call without an exception, unlike refreshAccounts(). The
  // failure shows in the recovery state, which starts again at the first pause because the success
  // before it cleared the count.
  test::await(h.s().refreshMarkets());
  QCOMPARE(recovery.nextPauseMs(), std::optional<qint64>(ForexLoadRecovery::kFirstPauseMs));

  // Sign-out stops the tries.
  h.s().clearUserData();
  QCOMPARE(recovery.nextPauseMs(), std::nullopt);
  QCOMPARE(recovery.error(), std::nullopt);
  const int asked = h.server.countTo(test::kMarketsPath);
  // Ten times the longest pause would be enough for any waiting try to fire. Requests in flight
  // are checked as well as those the server counted, since a request just started might not have
  // arrived yet.
  h.clock.advance(10 * ForexLoadRecovery::kLongestPauseMs);
  QCOMPARE(h.client->requestsInFlight(), 0);
  QCOMPARE(h.server.countTo(test::kMarketsPath), asked);
}

namespace {

// Shared by the order handler and by the tests that replace it or count its requests, so they all
// speak of the same route.
const QString kOrderPath = QStringLiteral("/api/forex/trade/order");

// The backend takes orders for the accounts it knows; `orders` counts the order
// requests it gets per account.
void takeOrders(ForexSessionHarness& h, QHash<QString, int>& orders) {
  // Both objects are captured by reference, so the caller's hash has to live as long as orders may
  // be sent. The handler looks up the unknown accounts on each request, which lets a test add or
  // remove one midway.
  h.server.on("POST", kOrderPath, [&h, &orders](const backend::RecordedRequest& r) {
    const QString id = json::text(json::find(r.json(), "accountId"));
    // Counted before the lookup, so an order that the backend turns down still counts as sent. The
    // entry is made on first use; an empty hash therefore proves that no order request came for
    // any account.
    ++orders[id];
    if (h.unknownAccounts.contains(id)) return ForexSessionHarness::accountNotFound();
    return backend::Reply::json(Json{{"data", Json{{"positionId", "p-new"}, {"entryPrice", 1.0863}}}});
  });
}

ForexTradeResult placeOrderOn(ForexSessionHarness& h, const QString& accountId) {
  // A small market buy that is complete in itself, so a refusal in the tests comes from the
  // standing of the account and not from a missing value.
  ForexEntryIntent order{.accountId = accountId,
                         .leverage = 100,
                         .symbol = QStringLiteral("EURUSD"),
                         .side = QStringLiteral("BUY"),
                         .type = QStringLiteral("MARKET"),
                         .lots = 0.1,
                         .shownPrice = 1.0862};
  QCoro::Task<ForexTradeResult> placing = h.s().trading().placeOrder(std::move(order), ForexShowRule::onSuccess);
  // Waits for the final result, so the order counts can be compared right after the call without a
  // further wait.
  return test::await(std::move(placing));
}

bool idle(ForexSessionHarness& h) {
  // Waits until no request is out and then lets the session settle, as handling an answer may go
  // on after the request has ended. The comma expression gives true after settling; if the wait
  // times out, settling is skipped and the result is false.
  return test::waitUntil([&] { return h.client->requestsInFlight() == 0; }) && (h.settle(), true);
}

QString savedChoice(ForexSessionHarness& h) {
  // A missing key and a stored empty text both read as an empty string. Tests that must know the
  // key is absent ask containsKey() instead.
  return h.prefs->getString(ForexSession::kActiveAccountKey).value_or(QString());
}

}  // namespace

void ForexSessionTest::notFoundAccountStaysChosen_data() {
  // Run with each kind as the chosen one, since a rule that merely preferred LIVE would pass the
  // second row and fail the first.
  QTest::addColumn<QString>("chosen");
  QTest::addColumn<QString>("other");
  QTest::newRow("DEMO chosen") << test::kDemoId << test::kLiveId;
  QTest::newRow("LIVE chosen") << test::kLiveId << test::kDemoId;
}

void ForexSessionTest::notFoundAccountStaysChosen() {
  // The backend loses sight of the chosen account for a while (a deploy, a replica
  // lag, a migration) and still lists it.
  QFETCH(QString, chosen);
  QFETCH(QString, other);
  ForexSessionHarness h;
  h.scriptTerminal();
  QHash<QString, int> orders;
  takeOrders(h, orders);
  h.startWithAccount();
  h.s().selectAccountById(chosen);
  // The switch to the chosen account must be over before the recorders are attached. Otherwise its
  // own announcements would be counted as changes caused by the missing account.
  QVERIFY(test::waitUntil([&] { return !h.s().markets().isEmpty(); }));
  QVERIFY(idle(h));
  QCOMPARE(savedChoice(h), chosen);
  const auto active = record<std::optional<ForexAccount>>(h.s(), &ForexSession::activeAccountStream);
  QSignalSpy standings(&h.s(), &ForexSession::accountStandingChanged);
  const auto onlyChosen = [&] {
    // Also true when nothing was announced. What it rules out is an announcement of another
    // account or of none.
    return std::all_of(active->cbegin(), active->cend(), [&](const auto& a) { return a && a->id == chosen; });
  };

  h.unknownAccounts.insert(chosen);
  // Taken before the clock moves, so that the reload that follows can be told from the loads of
  // the start.
  const int loads = h.server.countTo(test::kAccountsPath);
  // The periodic ticket read is what discovers the problem: its "not found" answer changes the
  // standing while the account stays active.
  h.clock.advance(ForexSession::kTicketTimerMs);
  QVERIFY(test::waitUntil([&] { return h.s().accountStanding() == ForexAccountStanding::notFound; }));
  QCOMPARE(h.s().accountStandingText().value_or(QString()), ForexSession::kAccountNotFoundText);
  QVERIFY(idle(h));

  // An order placed now is refused on the spot, in words, and sent nowhere.
  ForexTradeResult placed = placeOrderOn(h, chosen);
  // The refusal carries the same words as the standing, and both order counts stay at zero. The
  // other account is counted too, because an order diverted there would be the worst outcome.
  QVERIFY(placed.failed());
  QCOMPARE(placed.message, ForexSession::kAccountNotFoundText);
  QCOMPARE(orders.value(chosen) + orders.value(other), 0);

  // The accounts are loaded again after 1 s; they still list it, so it stays active
  // and saved, and its reads go on.
  const int reads = h.countFor(test::kPositionsPath, chosen);
  h.clock.advance(RetrySchedule::kFirstPauseMs);
  QVERIFY(h.server.waitForRequests(loads + 1, 5000, test::kAccountsPath));
  QVERIFY(idle(h));
  // Reading must go on while trading is refused. A successful read is what later shows that the
  // backend knows the account again, so stopping the reads would leave it refused.
  QVERIFY(h.countFor(test::kPositionsPath, chosen) > reads);
  QCOMPARE(h.s().activeAccount()->id, chosen);
  QVERIFY(h.s().accountStanding() == ForexAccountStanding::notFound);
  QCOMPARE(savedChoice(h), chosen);
  placed = placeOrderOn(h, chosen);
  QCOMPARE(placed.message, ForexSession::kAccountNotFoundText);
  QCOMPARE(orders.value(chosen) + orders.value(other), 0);

  // The backend knows it again: the next read (with the next load, 2 s on) makes it
  // usual again, with nothing done by the trader.
  h.unknownAccounts.remove(chosen);
  // The second pause is twice the first: with a first pause of 1 s, the reload comes 2 s after the
  // previous one.
  h.clock.advance(2 * RetrySchedule::kFirstPauseMs);
  QVERIFY(test::waitUntil([&] { return h.s().accountStanding() == ForexAccountStanding::usual; }));
  QVERIFY(idle(h));
  QVERIFY(!h.s().accountStandingText());
  // One change to "not found" and one back to usual. The reload in between, which found the
  // account still unknown, must not announce the same standing again.
  QCOMPARE(standings.count(), 2);
  QVERIFY(onlyChosen());
  QCOMPARE(savedChoice(h), chosen);
  // The same order that was refused twice now goes through, and exactly one request arrives. This
  // also shows that the refused orders were not kept and sent later.
  placed = placeOrderOn(h, chosen);
  QVERIFY2(placed.ok(), qPrintable(placed.message));
  QCOMPARE(orders.value(chosen), 1);
  QCOMPARE(orders.value(other), 0);

  // Settled: no more loads of the accounts, and the choice holds after a restart.
  const int settled = h.server.countTo(test::kAccountsPath);
  // Several ticket periods pass in separate steps, so the timer gets its turn each time. The
  // accounts must not be loaded again, as the reload schedule has ended.
  for (int i = 0; i < 5; ++i) h.clock.advance(ForexSession::kTicketTimerMs);
  QVERIFY(idle(h));
  QCOMPARE(h.server.countTo(test::kAccountsPath), settled);
  QVERIFY(onlyChosen());
  h.restart();
  h.startWithAccount();
  // The server keeps its counts across the restart, so exceeding the earlier figure proves that
  // the new session has asked for the accounts itself.
  QVERIFY(test::waitUntil([&] { return h.server.countTo(test::kAccountsPath) > settled; }));
  QVERIFY(idle(h));
  QCOMPARE(h.s().activeAccount()->id, chosen);
  QVERIFY(h.s().accountStanding() == ForexAccountStanding::usual);
  QCOMPARE(savedChoice(h), chosen);
}

void ForexSessionTest::accountNoLongerListedWaitsForTheTrader() {
  ForexSessionHarness h;
  h.scriptTerminal();
  QHash<QString, int> orders;
  takeOrders(h, orders);
  // Saved before the start, which makes DEMO the trader's own choice. An account the session had
  // merely picked could follow other rules.
  h.prefs->setString(ForexSession::kActiveAccountKey, test::kDemoId);
  h.startWithAccount();
  QVERIFY(idle(h));
  QCOMPARE(h.s().activeAccount()->id, test::kDemoId);
  const auto active = record<std::optional<ForexAccount>>(h.s(), &ForexSession::activeAccountStream);

  // The backend closed the DEMO account: its reads answer "not found" and the
  // accounts it lists leave it out.
  h.unknownAccounts.insert(test::kDemoId);
  // Two things change together: reads of the account are answered "not found", and the list no
  // longer has it. The index 0 is the DEMO record of the scripted terminal.
  h.accounts.erase(0);
  // The standing moves in two steps. The ticket read yields "not found", which leaves the account
  // active; the reload after the first pause shows that it is gone from the list, and then it
  // becomes removed.
  h.clock.advance(ForexSession::kTicketTimerMs);
  QVERIFY(test::waitUntil([&] { return h.s().accountStanding() == ForexAccountStanding::notFound; }));
  h.clock.advance(RetrySchedule::kFirstPauseMs);
  QVERIFY(test::waitUntil([&] { return h.s().accountStanding() == ForexAccountStanding::removed; }));
  QVERIFY(idle(h));
  // No account is active now, yet the saved id is left alone. The next start can thus still tell
  // that the trader had chosen DEMO and must not pick LIVE for them.
  QVERIFY(!h.s().activeAccount());
  QCOMPARE(h.s().accountStandingText().value_or(QString()), ForexSession::kAccountRemovedText);
  QCOMPARE(savedChoice(h), test::kDemoId);
  QCOMPARE(h.s().openPositions().size(), 0);
  // The socket still follows every account's balance: a pushed list of the LIVE
  // account's positions is no account's to hold while none is chosen.
  QVERIFY(h.pushPositions(Json::array({test::position("lp1", "EURUSD", "live-1")})));
  QVERIFY(idle(h));
  QCOMPARE(h.s().openPositions().size(), 0);

  // Nothing is sent until the trader chooses: no order, no read of the LIVE account,
  // however long it waits.
  const ForexTradeResult placed = placeOrderOn(h, test::kDemoId);
  QCOMPARE(placed.message, ForexSession::kAccountRemovedText);
  const int liveReads = h.countFor(test::kPositionsPath, test::kLiveId);
  // Fifty ticket periods, to show that the waiting state does not run out and fall back to another
  // account.
  for (int i = 0; i < 50; ++i) h.clock.advance(ForexSession::kTicketTimerMs);
  QVERIFY(idle(h));
  QCOMPARE(h.countFor(test::kPositionsPath, test::kLiveId), liveReads);
  QVERIFY(orders.isEmpty());
  QVERIFY(!h.s().activeAccount());
  // Looks through the whole recording, so even a brief switch to LIVE and back would be noticed.
  // Announcements of no account are allowed.
  for (const auto& a : *active) QVERIFY(!a || a->id != test::kLiveId);

  // The trader chooses the LIVE account.
  h.s().selectAccountById(test::kLiveId);
  // The two positions are those scripted for LIVE. They arrive after the trader's choice, which is
  // also what ends the removed standing and replaces the saved id.
  QVERIFY(test::waitUntil([&] { return h.s().openPositions().size() == 2; }));
  QVERIFY(h.s().accountStanding() == ForexAccountStanding::usual);
  QCOMPARE(savedChoice(h), test::kLiveId);
}

void ForexSessionTest::choiceOfAnAccountNoLongerListedPicksNothing_data() {
  QTest::addColumn<bool>("demoChosen");  // else the session picked LIVE and nothing is saved
  QTest::newRow("chosen DEMO dropped") << true;
  QTest::newRow("picked LIVE active, DEMO dropped") << false;
}

void ForexSessionTest::choiceOfAnAccountNoLongerListedPicksNothing() {
  // An account sheet drawn before the backend dropped the DEMO account still
  // offers it, and the trader taps it.
  QFETCH(bool, demoChosen);
  ForexSessionHarness h;
  h.scriptTerminal();
  QHash<QString, int> orders;
  takeOrders(h, orders);
  h.startWithAccount();
  if (demoChosen) {
    // selectAccountById() returns words when it refuses and nothing when it takes the choice,
    // hence the negation.
    QVERIFY(!h.s().selectAccountById(test::kDemoId));
    QVERIFY(test::waitUntil([&] { return h.s().activeAccount()->id == test::kDemoId && h.s().ticketsLoaded(); }));
  }
  QVERIFY(idle(h));
  const QString saved = savedChoice(h);
  // Checks the starting point of both rows: DEMO is saved when the trader chose it, and nothing is
  // saved when LIVE was the session's pick.
  QCOMPARE(saved, demoChosen ? test::kDemoId : QString());

  h.accounts.erase(0);  // the DEMO record
  test::await(h.s().refreshAccounts());
  QVERIFY(idle(h));
  // Dropping DEMO matters just when it is the chosen account. In the other row LIVE is active and
  // still listed, so its standing remains usual.
  const auto standing = demoChosen ? ForexAccountStanding::removed : ForexAccountStanding::usual;
  QVERIFY(h.s().accountStanding() == standing);
  const auto active = record<std::optional<ForexAccount>>(h.s(), &ForexSession::activeAccountStream);
  const int liveReads = h.countFor(test::kPositionsPath, test::kLiveId);

  // By its id, by its number, and as the record the sheet held: nothing else is
  // picked, nothing is saved, and the trader is told.
  const ForexAccount stale = ForexAccount::fromJson(test::account("demo-1", "87654321", "DEMO"));
  // The three ways in are tried one after another in list order, and each has to give the same
  // answer. The last passes a complete record, which must not be accepted merely because it looks
  // valid.
  const QList<std::optional<QString>> told = {h.s().selectAccountById(test::kDemoId),
                                              h.s().selectAccountById(test::kDemoLogin), h.s().selectAccount(stale)};
  QVERIFY(idle(h));
  QCOMPARE(h.s().activeAccount().has_value(), !demoChosen);
  if (!demoChosen) QCOMPARE(h.s().activeAccount()->id, test::kLiveId);
  // Not even a repeated announcement of the current account is allowed, since a refused choice
  // changes nothing.
  QVERIFY(active->isEmpty());
  QCOMPARE(savedChoice(h), saved);
  QVERIFY(h.s().accountStanding() == standing);
  // Compared in the DEMO row alone: in the other row LIVE is active, and its regular reads may
  // raise the count rightfully.
  if (demoChosen) QCOMPARE(h.countFor(test::kPositionsPath, test::kLiveId), liveReads);
  for (const std::optional<QString>& words : told)
    QCOMPARE(words.value_or(QString()), ForexSession::kAccountRemovedText);

  // The trader's choice of a listed account is taken, and saved.
  QVERIFY(!h.s().selectAccountById(test::kLiveLogin));
  // The choice was made by login, but the active account and the saved value both use the id.
  QCOMPARE(h.s().activeAccount()->id, test::kLiveId);
  QCOMPARE(savedChoice(h), test::kLiveId);
  QVERIFY(idle(h));
  QVERIFY(orders.isEmpty());
}

void ForexSessionTest::savedBlockedChoiceStaysActive() {
  // The trader chose DEMO; at the next start the backend lists it as suspended.
  ForexSessionHarness h;
  h.scriptTerminal();
  // Blocked is different from removed: the account is still listed and readable, so it stays
  // active and keeps showing its positions. Just the trading is refused.
  h.accounts[0]["status"] = "SUSPENDED";
  h.positionsByAccount.insert(test::kDemoId, Json::array({test::position("dp1", "EURUSD", "demo-1")}));
  QHash<QString, int> orders;
  takeOrders(h, orders);
  h.prefs->setString(ForexSession::kActiveAccountKey, test::kDemoId);
  auto active = record<std::optional<ForexAccount>>(h.s(), &ForexSession::activeAccountStream);
  const auto neverLive = [&] {
    // The lambda refers to the recording variable and not to one recording, so after the restart
    // it looks at the new session's announcements once the variable is replaced.
    return std::none_of(active->cbegin(), active->cend(), [](const auto& a) { return a && a->id == test::kLiveId; });
  };
  h.startWithAccount();
  // Waits for the tickets because a blocked account still has to show its positions, here dp1.
  QVERIFY(test::waitUntil([&] { return h.s().ticketsLoaded(); }));
  QVERIFY(idle(h));
  QCOMPARE(h.s().activeAccount()->id, test::kDemoId);
  QVERIFY(neverLive());
  QVERIFY(h.s().accountStanding() == ForexAccountStanding::blocked);
  QCOMPARE(h.s().accountStandingText().value_or(QString()), ForexSession::kAccountBlockedText);
  QCOMPARE(idsOf(h.s().openPositions()), QStringList({"dp1"}));

  // Trade actions on it are refused in words and sent nowhere.
  ForexTradeResult placed = placeOrderOn(h, test::kDemoId);
  QVERIFY(placed.failed());
  QCOMPARE(placed.message, ForexSession::kAccountBlockedText);
  // Closing a position is refused like opening one. The close route is counted separately below,
  // since the order handler does not see it.
  const ForexTradeResult closed = test::await(h.s().trading().close(test::kDemoId, QStringLiteral("dp1")));
  QCOMPARE(closed.message, ForexSession::kAccountBlockedText);
  QVERIFY(idle(h));
  QVERIFY(orders.isEmpty());
  QCOMPARE(h.server.countTo(QStringLiteral("/api/forex/trade/positions/close")), 0);

  // Later answers keep it while it is blocked, and a restart too; never LIVE.
  for (int i = 0; i < 3; ++i) test::await(h.s().refreshAccounts());
  QVERIFY(idle(h));
  QVERIFY(neverLive());
  h.restart();
  // The recorder has to be attached again, as the earlier one listened to the session before the
  // restart. It is done before the start so that the first announcement is caught too.
  active = record<std::optional<ForexAccount>>(h.s(), &ForexSession::activeAccountStream);
  h.startWithAccount();
  QVERIFY(idle(h));
  QCOMPARE(h.s().activeAccount()->id, test::kDemoId);
  QVERIFY(neverLive());
  QCOMPARE(savedChoice(h), test::kDemoId);

  // Unblocked: the same account trades again, nothing chosen by the trader.
  h.accounts[0]["status"] = "ACTIVE";
  // A refreshed list is enough to lift the block; the trader does not have to choose the account
  // again. The order then arrives once, for DEMO.
  test::await(h.s().refreshAccounts());
  QVERIFY(idle(h));
  QVERIFY(h.s().accountStanding() == ForexAccountStanding::usual);
  placed = placeOrderOn(h, test::kDemoId);
  QVERIFY2(placed.ok(), qPrintable(placed.message));
  QCOMPARE(orders.value(test::kDemoId), 1);
  QCOMPARE(orders.value(test::kLiveId), 0);
  QVERIFY(neverLive());
}

void ForexSessionTest::savedChoiceNotListedAtStartLeavesNoAccount_data() {
  // The accounts the cache of the last run lists; the backend now lists LIVE alone.
  QTest::addColumn<QStringList>("cached");
  // Three starting points: the cache already lacks the choice, the cache still has it, or there is
  // no cache at all. They differ in what is known before the first answer, but must end the same
  // way.
  QTest::newRow("cache without the choice (dropped last run)") << QStringList({test::kLiveId});
  QTest::newRow("cache with the choice, first answer without") << QStringList({test::kDemoId, test::kLiveId});
  QTest::newRow("no cache, first answer without") << QStringList();
}

void ForexSessionTest::savedChoiceNotListedAtStartLeavesNoAccount() {
  // The trader chose DEMO; the backend has dropped it since. At the next start only
  // DEMO may become active: no LIVE account takes its place, before or after any answer.
  QFETCH(QStringList, cached);
  ForexSessionHarness h;
  h.scriptTerminal();
  QHash<QString, int> orders;
  takeOrders(h, orders);
  h.prefs->setString(ForexSession::kActiveAccountKey, test::kDemoId);
  Json cache = Json::array();
  // Built while the DEMO record is still in the list. The record is erased from the backend
  // afterwards; the other way round, the second row's cache could not contain it.
  for (const Json& a : h.accounts) {
    if (cached.contains(json::text(json::find(a, "id")))) cache.push_back(a);
  }
  // For the row without a cache the key is not written at all, which is not the same as a cached
  // empty list.
  if (!cached.isEmpty()) h.prefs->setString(ForexSession::kCachedAccountsKey, json::toQString(cache.dump()));
  h.accounts.erase(0);  // the DEMO record
  const auto active = record<std::optional<ForexAccount>>(h.s(), &ForexSession::activeAccountStream);
  const auto neverLive = [&] {
    return std::none_of(active->cbegin(), active->cend(), [](const auto& a) { return a && a->id == test::kLiveId; });
  };

  test::await(h.s().initialize());
  // Checked at once after initialize() and again after the answers below, so the message names the
  // stage at which LIVE slipped in.
  QVERIFY2(neverLive(), "LIVE became active from the cache");
  QVERIFY(h.waitForRequests(test::kAccountsPath, 1));
  QVERIFY(idle(h));
  for (int i = 0; i < 3; ++i) h.clock.advance(ForexSession::kTicketTimerMs);
  QVERIFY(idle(h));

  // No account is active: the trader is told and chooses.
  QVERIFY2(neverLive(), "LIVE became active after the first answer");
  QVERIFY(!h.s().activeAccount());
  QVERIFY(h.s().accountStanding() == ForexAccountStanding::removed);
  QCOMPARE(h.s().accountStandingText().value_or(QString()), ForexSession::kAccountRemovedText);
  // LIVE must not even be read, so the count is zero and not merely unchanged. The session has had
  // no reason to ask for that account since it started.
  QCOMPARE(h.countFor(test::kPositionsPath, test::kLiveId), 0);
  QVERIFY(h.s().openPositions().isEmpty());
  QCOMPARE(savedChoice(h), test::kDemoId);
  QVERIFY(orders.isEmpty());

  // The trader's choice of LIVE is taken and saved.
  QVERIFY(!h.s().selectAccountById(test::kLiveId));
  QVERIFY(test::waitUntil([&] { return h.s().openPositions().size() == 2; }));
  QVERIFY(h.s().accountStanding() == ForexAccountStanding::usual);
  QCOMPARE(savedChoice(h), test::kLiveId);
  QVERIFY(idle(h));
}

void ForexSessionTest::choiceBeforeTheFirstAnswerIsTheSavedChoice_data() {
  QTest::addColumn<bool>("stillListed");  // the first answer that succeeds lists the chosen DEMO
  QTest::newRow("first answer without the choice") << false;
  QTest::newRow("first answer with the choice") << true;
}

void ForexSessionTest::choiceBeforeTheFirstAnswerIsTheSavedChoice() {
  QFETCH(bool, stillListed);
  ForexSessionHarness h;
  h.scriptTerminal();
  QHash<QString, int> orders;
  takeOrders(h, orders);
  h.startWithAccount();
  QVERIFY(idle(h));
  QCOMPARE(h.s().activeAccount()->id, test::kLiveId);  // the session's own pick, not saved

  // The next start: LIVE from the cache, and the accounts read fails for now.
  h.restart();
  // From here on each accounts request fails until the handler is replaced further down. The
  // session is left with what it cached in the last run.
  h.server.on("GET", test::kAccountsPath, backend::Reply::json(Json{{"message", "Service unavailable"}}, 503));
  test::await(h.s().initialize());
  QVERIFY(test::waitUntil([&] { return h.s().loadRecovery().isFailing(ForexLoad::accounts); }));
  QVERIFY(idle(h));
  // The saved choice is empty and LIVE comes from the cache, so the session's pick from the last
  // run still stands at this point.
  QCOMPARE(h.s().activeAccount()->id, test::kLiveId);

  // The trader chooses DEMO from the cached list: taken and saved.
  QVERIFY(!h.s().selectAccountById(test::kDemoId));
  // A choice made while the accounts load is failing is checked against the cached list. It takes
  // effect at once and must outrank the pick when the backend answers again.
  QCOMPARE(h.s().activeAccount()->id, test::kDemoId);
  QCOMPARE(savedChoice(h), test::kDemoId);
  QVERIFY(idle(h));
  const auto active = record<std::optional<ForexAccount>>(h.s(), &ForexSession::activeAccountStream);
  const int liveReads = h.countFor(test::kPositionsPath, test::kLiveId);

  // The backend answers again.
  if (!stillListed) h.accounts.erase(0);  // the DEMO record
  // The handler reads the harness's list on each request, so it answers with or without DEMO,
  // depending on the line before.
  h.server.on("GET", test::kAccountsPath, [&](const backend::RecordedRequest&) {
    return backend::Reply::json(Json{{"data", h.accounts}});
  });
  test::await(h.s().refreshAccounts());
  for (int i = 0; i < 3; ++i) h.clock.advance(ForexSession::kTicketTimerMs);
  QVERIFY(idle(h));

  // The loop covers the whole time since the choice. An announcement of no account is fine, as one
  // row ends that way, but LIVE must not appear.
  for (const auto& a : *active)
    QVERIFY2(!a || a->id == test::kDemoId, qPrintable((a ? a->id : QString()) + " became active"));
  QCOMPARE(savedChoice(h), test::kDemoId);
  // The count was taken after the switch to DEMO had settled, so a single further LIVE read would
  // show.
  QCOMPARE(h.countFor(test::kPositionsPath, test::kLiveId), liveReads);
  if (stillListed) {
    QCOMPARE(h.s().activeAccount()->id, test::kDemoId);
    QVERIFY(h.s().accountStanding() == ForexAccountStanding::usual);
  } else {
    QVERIFY(!h.s().activeAccount());
    QVERIFY(h.s().accountStanding() == ForexAccountStanding::removed);
    QCOMPARE(h.s().accountStandingText().value_or(QString()), ForexSession::kAccountRemovedText);
  }
  QVERIFY(orders.isEmpty());
}

void ForexSessionTest::emptyAnswerDoesNotArmAnotherPick_data() {
  QTest::addColumn<QString>("chosen");  // empty: the session's own pick (LIVE) stays unsaved
  QTest::addColumn<bool>("dropFirst");  // the chosen account is dropped before the empty answer
  QTest::newRow("chosen DEMO dropped, then an empty answer") << test::kDemoId << true;
  QTest::newRow("chosen DEMO, then an empty answer") << test::kDemoId << false;
  QTest::newRow("picked LIVE, then an empty answer") << QString() << false;
}

void ForexSessionTest::emptyAnswerDoesNotArmAnotherPick() {
  QFETCH(QString, chosen);
  QFETCH(bool, dropFirst);
  ForexSessionHarness h;
  h.scriptTerminal();
  // A copy made before anything is dropped, as it has to bring back the full list after the empty
  // answer.
  const Json listed = h.accounts;
  h.startWithAccount();
  if (!chosen.isEmpty()) h.s().selectAccountById(chosen);
  QVERIFY(idle(h));
  // Remembers the account on screen for the trade check further down. In the last row that is
  // LIVE, which was picked and so has no saved id.
  const QString shown = h.s().activeAccount()->id;
  const QString saved = savedChoice(h);
  if (dropFirst) {
    h.accounts.erase(0);
    test::await(h.s().refreshAccounts());
    QVERIFY(h.s().accountStanding() == ForexAccountStanding::removed);
  }
  const auto active = record<std::optional<ForexAccount>>(h.s(), &ForexSession::activeAccountStream);

  // A backend glitch answers no accounts once, then lists them again.
  h.accounts = Json::array();
  test::await(h.s().refreshAccounts());
  QVERIFY(idle(h));
  h.accounts = listed;
  // The full list is back, but this is no longer the first answer. Treating it as one would pick
  // LIVE, which is exactly what the checks below exclude.
  test::await(h.s().refreshAccounts());
  for (int i = 0; i < 5; ++i) h.clock.advance(ForexSession::kTicketTimerMs);
  QVERIFY(idle(h));

  // No account is made active on its own: the trader is asked to choose.
  QVERIFY(!h.s().activeAccount());
  for (const auto& a : *active) QVERIFY(!a);
  QVERIFY(h.s().accountStanding() == ForexAccountStanding::removed);
  // Trading on the account shown earlier is refused too, so an order form still open from before
  // the empty answer cannot get through.
  QCOMPARE(h.s().tradeRefusal(shown).value_or(QString()), ForexSession::kAccountRemovedText);
  // The empty answer neither erases a saved choice nor saves a pick.
  QCOMPARE(savedChoice(h), saved);

  // The first answer after the next sign-in picks again.
  h.s().clearUserData();
  // Signing out resets the right to pick. The DEMO choice saved in the first rows is forgotten
  // with the user's data, so LIVE is picked in all three rows.
  test::await(h.s().refreshAccounts());
  QCOMPARE(h.s().activeAccount()->id, test::kLiveId);
  QVERIFY(idle(h));
}

void ForexSessionTest::orderAnswerWithNoAccountActiveIsNotHeld_data() {
  QTest::addColumn<int>("rule");
  QTest::addColumn<QString>("type");
  // The rows differ in when and where the new row would appear: after the answer, already before
  // it, or among the pending orders.
  QTest::newRow("market, shown on success") << int(ForexShowRule::onSuccess) << "MARKET";
  QTest::newRow("market, shown before the answer") << int(ForexShowRule::beforeAnswer) << "MARKET";
  QTest::newRow("pending limit") << int(ForexShowRule::onSuccess) << "LIMIT";
}

void ForexSessionTest::orderAnswerWithNoAccountActiveIsNotHeld() {
  QFETCH(int, rule);
  QFETCH(QString, type);
  ForexSessionHarness h;
  h.scriptTerminal();
  h.startWithAccount();
  QVERIFY(idle(h));
  // The backend takes the order slowly; meanwhile it drops the account.
  h.server.on(
      "POST", kOrderPath,
      backend::Reply::json(
          Json{{"data", Json{{"positionId", "p-late"}, {"id", "o-late"}, {"price", 1.07}, {"entryPrice", 1.0863}}}})
          .after(400));
  ForexEntryIntent order{.accountId = test::kLiveId,
                         .leverage = 100,
                         .symbol = QStringLiteral("EURUSD"),
                         .side = QStringLiteral("BUY"),
                         .type = type,
                         .lots = 0.1,
                         .shownPrice = 1.0862,
                         .price = type == u"LIMIT" ? std::optional(1.07) : std::nullopt};
  // Started but not yet awaited, so that the order is under way while the account is dropped.
  QCoro::Task<ForexTradeResult> placing = h.s().trading().placeOrder(order, ForexShowRule(rule));
  // The request must have reached the backend before the account goes. Otherwise the order would
  // be refused on the spot and the late answer, which is the subject here, would not occur.
  QVERIFY(h.waitForRequests(kOrderPath, 1));
  h.accounts.erase(1);  // the LIVE record
  test::await(h.s().refreshAccounts());
  QVERIFY(!h.s().activeAccount());
  const auto positions = record<QList<ForexPosition>>(h.s(), &ForexSession::openPositionsStream);
  const auto orders = record<QList<ForexOrder>>(h.s(), &ForexSession::pendingOrdersStream);

  test::await(std::move(placing));
  QVERIFY(idle(h));
  QVERIFY(h.s().openPositions().isEmpty());
  QVERIFY(h.s().pendingOrders().isEmpty());
  // Publications as such are allowed, but none may carry a row. This catches an entry that appears
  // for a moment and is then removed.
  for (const auto& list : *positions) QVERIFY(list.isEmpty());
  for (const auto& list : *orders) QVERIFY(list.isEmpty());
  // Writes the delayed positions cache now, so the check shows that the late position did not get
  // into the saved data either.
  h.s().flushCacheWrites();
  QCOMPARE(h.prefs->getString(ForexSession::kCachedPositionsKey).value_or(QString()), QStringLiteral("[]"));
}

void ForexSessionTest::unnamedPushedRowsWaitForTheAccountsOwnRead_data() {
  QTest::addColumn<Json>("unnamed");  // a pushed row naming no account
  // Three spellings of "no account named": the field is missing, empty or null. They have to be
  // treated alike, as each leaves open whose row it is.
  Json absent = test::position("u1", "GBPUSD");
  absent.erase("accountId");
  Json empty = test::position("u1", "GBPUSD", "");
  Json null = test::position("u1", "GBPUSD");
  null["accountId"] = nullptr;
  QTest::newRow("no account field") << absent;
  QTest::newRow("empty account") << empty;
  QTest::newRow("null account") << null;
}

void ForexSessionTest::unnamedPushedRowsWaitForTheAccountsOwnRead() {
  QFETCH(Json, unnamed);
  ForexSessionHarness h;
  h.startTerminal();
  // The DEMO account's reads fail while the trader switches to it.
  bool failing = true;
  // Fails for DEMO alone; other accounts are answered normally. DEMO thus becomes active without
  // one successful read of its own.
  h.server.on("GET", test::kPositionsPath, [&](const backend::RecordedRequest& r) {
    const QString id = r.query.queryItemValue("accountId");
    if (failing && id == test::kDemoId) return backend::Reply::json(Json{{"message", "Server down"}}, 500);
    return backend::Reply::json(Json{{"data", h.positionsByAccount.value(id, Json::array())}});
  });
  h.s().selectAccountById(test::kDemoId);
  QVERIFY(test::waitUntil([&] { return h.s().ticketsLoadError().has_value(); }));
  QVERIFY(idle(h));

  // Pushed rows: one naming no account, one of LIVE. Neither is DEMO's to hold.
  QVERIFY(h.pushPositions(Json::array({unnamed, test::position("lp9", "EURUSD", "live-1")})));
  // The clock passes the refresh delay after the push, and DEMO's reads still fail. The rows must
  // stay out after that time as well.
  h.clock.advance(ForexSession::kOrderEventRefreshDelayMs);
  QVERIFY(idle(h));
  QCOMPARE(idsOf(h.s().openPositions()), QStringList());

  // Once DEMO's own read succeeded, a row naming no account is its.
  failing = false;
  // A successful read marks the change of account as complete. From then on an unnamed row can be
  // taken for the active account, which it could not while rows of LIVE might still be coming in.
  test::await(h.s().refreshTickets());
  QVERIFY(h.s().ticketsLoaded());
  Json next = unnamed;
  // A new id, so the row found below is certainly the second push and not the refused one turning
  // up late.
  next["id"] = "u2";
  QVERIFY(h.pushPositions(Json::array({next})));
  QCOMPARE(idsOf(h.s().openPositions()), QStringList({"u2"}));
  QVERIFY(idle(h));
}

void ForexSessionTest::firstPickUnknownGivesWayToSameKind_data() {
  QTest::addColumn<Json>("accounts");
  QTest::addColumn<QString>("goesOnWith");
  Json ghost = account("", "12345", "LIVE");  // a numeric id the backend never had
  // The id is a JSON number. The session turns it into the text "12345", which is the form the
  // expected values and the list of unknown accounts use.
  ghost["id"] = 12345;
  Json demoGhost = account("dg", "555", "DEMO");
  QTest::newRow("LIVE pick, another LIVE listed")
      << Json::array({ghost, account("live-1", "12345678", "LIVE"), account("demo-1", "87654321", "DEMO")})
      << test::kLiveId;
  // Here the pick stays although the backend does not know it: passing from LIVE to DEMO would
  // change the kind of money traded without the trader's word.
  QTest::newRow("LIVE pick, only a DEMO besides")
      << Json::array({account("demo-1", "87654321", "DEMO"), ghost}) << QStringLiteral("12345");
  // The same rule between two DEMO accounts: "dg" is unknown, so the session goes on with demo-1.
  QTest::newRow("DEMO pick, another DEMO listed")
      << Json::array({demoGhost, account("demo-1", "87654321", "DEMO")}) << test::kDemoId;
}

void ForexSessionTest::firstPickUnknownGivesWayToSameKind() {
  // No choice saved: the session picks LIVE first. A pick the backend does not know
  // before any of its reads succeeded may pass to an account of the same kind only.
  QFETCH(Json, accounts);
  QFETCH(QString, goesOnWith);
  ForexSessionHarness h;
  h.scriptTerminal();
  h.accounts = accounts;
  h.unknownAccounts = {QStringLiteral("12345"), QStringLiteral("dg")};
  test::await(h.s().initialize());
  QVERIFY(test::waitUntil([&] { return h.s().activeAccount().has_value(); }));
  QVERIFY(idle(h));
  const int loads = h.server.countTo(test::kAccountsPath);
  // The accounts are asked for again within a minute of the test clock.
  const qint64 startedAt = h.clock.nowMs();
  QVERIFY(test::waitUntil(
      [&] {
        // Stops as soon as one more accounts load has been counted. Until then the clock moves in
        // steps of 100 ms, at most one minute in total, so the pause before the reload need not be
        // known here.
        if (h.server.countTo(test::kAccountsPath) > loads) return true;
        if (h.clock.nowMs() - startedAt < 60'000) h.clock.advance(100);
        return false;
      },
      20'000));
  QVERIFY(idle(h));
  QCOMPARE(h.s().activeAccount()->id, goesOnWith);
  const bool known = !h.unknownAccounts.contains(goesOnWith);
  // The account that the session goes on with is either known and usual, or the unknown pick
  // itself, still marked as not found.
  QVERIFY(h.s().accountStanding() == (known ? ForexAccountStanding::usual : ForexAccountStanding::notFound));
  // Passing to another account is again the session's pick, so the key must be absent and not just
  // empty.
  QVERIFY(!h.prefs->containsKey(ForexSession::kActiveAccountKey));
}

void ForexSessionTest::unknownAccountsReloadWithGrowingPauses() {
  ForexSessionHarness h;
  h.scriptTerminal();
  // With both accounts unknown there is nothing better to move to, so the reload schedule is seen
  // growing to its limit.
  h.unknownAccounts = {test::kLiveId, test::kDemoId};
  h.startWithAccount();
  const auto settled = [&] {
    return test::waitUntil([&] {
      // Waits for two things: no request is out, and the failed read has marked the active account
      // as unknown. The next pause is counted from a state where both hold.
      return h.client->requestsInFlight() == 0 && h.s().activeAccount() &&
             h.s().isUnknownToBackend(h.s().activeAccount()->id);
    });
  };
  QVERIFY(settled());

  // Every account answers "not found": 1, 2, 4 ... 60 s between loads of the accounts.
  for (const qint64 pause : {1'000, 2'000, 4'000, 8'000, 16'000, 32'000, 60'000, 60'000}) {
    const int asked = h.server.countTo(test::kAccountsPath);
    h.clock.advance(pause - 1);
    // Gives a request sent too early real time to reach the server. Without it the unchanged count
    // could simply mean that the request was still on its way.
    h.settle(50);
    QCOMPARE(h.server.countTo(test::kAccountsPath), asked);
    h.clock.advance(1);
    QVERIFY(h.server.waitForRequests(asked + 1, 5000, test::kAccountsPath));
    QVERIFY(settled());
  }

  // The LIVE account picked first stays: a DEMO never takes its place.
  QCOMPARE(h.s().activeAccount()->id, test::kLiveId);

  // The backend knows it again: the next load goes on with it and the loads stop.
  const QString chosen = h.s().activeAccount()->id;
  h.unknownAccounts.remove(chosen);
  // The schedule had reached its limit, so one more minute brings the next load, after which the
  // account is read successfully.
  h.clock.advance(60'000);
  QVERIFY(test::waitUntil([&] { return !h.s().isUnknownToBackend(chosen) && h.client->requestsInFlight() == 0; }));
  QCOMPARE(h.s().activeAccount()->id, chosen);
  int asked = h.server.countTo(test::kAccountsPath);
  // Five quiet minutes would hold several tries at the longest pause, so an unchanged count shows
  // that the schedule has ended.
  h.clock.advance(5 * 60'000);
  h.settle(100);
  QCOMPARE(h.server.countTo(test::kAccountsPath), asked);

  // Sign-out stops them and forgets which accounts were unknown.
  h.unknownAccounts.insert(chosen);
  // The ticket read finds the account unknown once more. This puts a reload on the schedule, so
  // that the sign-out below has something to stop.
  h.clock.advance(ForexSession::kTicketTimerMs);
  QVERIFY(settled());
  h.s().clearUserData();
  QVERIFY(!h.s().isUnknownToBackend(chosen));
  asked = h.server.countTo(test::kAccountsPath);
  h.clock.advance(10 * 60'000);
  h.settle(100);
  QCOMPARE(h.server.countTo(test::kAccountsPath), asked);
}

void ForexSessionTest::bareNotFoundKeepsTheAccount() {
  // A backend without the positions route answers "Not found" for any account:
  // that says nothing of the account, which stays active with its held positions.
  ForexSessionHarness h;
  h.startTerminal();
  const int accountLoads = h.server.countTo(test::kAccountsPath);
  // The same status a missing account might give, but with a general message. The session has to
  // tell it from the backend's answer about the account itself, or a missing route would make a
  // good account unusable.
  h.server.on("GET", test::kPositionsPath, backend::Reply::json(Json{{"message", "Not found"}}, 404));
  h.clock.advance(ForexSession::kTicketTimerMs);
  QVERIFY(h.waitForRequests(test::kPositionsPath, h.server.countTo(test::kPositionsPath) + 1));
  QVERIFY(test::waitUntil([&] { return h.client->requestsInFlight() == 0; }));
  // A reload wrongly put on the schedule would fire within the longest pause, so the unchanged
  // count afterwards shows that there was none.
  h.clock.advance(RetrySchedule::kLongestPauseMs);
  h.settle(150);
  QCOMPARE(h.server.countTo(test::kAccountsPath), accountLoads);
  QCOMPARE(h.s().activeAccount()->id, test::kLiveId);
  QVERIFY(!h.s().isUnknownToBackend(test::kLiveId));
  // The failed read leaves the two held positions in place.
  QCOMPARE(h.s().openPositions().size(), 2);
}

void ForexSessionTest::signOutDropsTheUsersData() {
  ForexSessionHarness h;
  h.startTerminal();
  h.s().selectAccountById(test::kLiveId);  // the user's own choice, saved
  QVERIFY(h.pushBalance(test::kLiveLogin, 10'300, 10'320));
  QVERIFY(h.pushPrice("EURUSD", 1.0861, 1.0863));
  h.s().setWatchlist({QStringLiteral("XAUUSD"), QStringLiteral("EURUSD")});
  // The caches are written with a delay. Writing them now makes sure that the keys exist, which
  // the next check confirms; otherwise their absence after the sign-out would prove nothing.
  h.s().flushCacheWrites();
  const QStringList userKeys = {ForexSession::kActiveAccountKey, ForexSession::kCachedAccountsKey,
                                ForexSession::kCachedPositionsKey};
  for (const QString& key : userKeys) QVERIFY(h.prefs->containsKey(key));
  // An account list asked for before the sign-out answers after it.
  h.server.enqueue("GET", test::kAccountsPath, backend::Reply::json(Json{{"data", h.accounts}}).after(300));
  QCoro::Task<QList<ForexAccount>> late = h.s().refreshAccounts();
  QVERIFY(h.server.waitForRequests(1, 5000, test::kAccountsPath));
  const auto positions = record<QList<ForexPosition>>(h.s(), &ForexSession::openPositionsStream);
  const auto active = record<std::optional<ForexAccount>>(h.s(), &ForexSession::activeAccountStream);

  h.s().clearUserData();
  // The list that was asked for before the sign-out is now fully handled. It belongs to the user
  // who has left and must not fill the accounts again.
  test::await(std::move(late));
  // A push of the old account before the socket reopens without the user's token.
  QVERIFY(h.pushPositions(Json::array({test::position("7f3a99", "EURUSD", "live-1")})));
  // Moves past several ticket periods, so a timer or a delayed write that outlived the sign-out
  // would show in the checks below.
  h.clock.advance(ForexSession::kTicketTimerMs * 3);
  h.settle(150);

  QVERIFY(h.s().accounts().isEmpty());
  QVERIFY(!h.s().activeAccount());
  QVERIFY(h.s().openPositions().isEmpty());
  QVERIFY(h.s().pendingOrders().isEmpty());
  QVERIFY(h.s().liveBalances().isEmpty());
  QVERIFY(!h.s().liveBalance());
  QCOMPARE(positions->size(), 1);  // cleared once, nothing put back
  QVERIFY(positions->first().isEmpty());
  QCOMPARE(active->size(), 1);
  // Checked after the clock has moved, because a cache write still waiting at the sign-out could
  // bring a key back.
  for (const QString& key : userKeys) QVERIFY2(!h.prefs->containsKey(key), qPrintable(key));
  // Not a user's data: markets, watchlist and price cache stay.
  QCOMPARE(h.s().markets().size(), 5);
  QCOMPARE(h.s().watchlist(), QStringList({"XAUUSD", "EURUSD"}));
  QVERIFY(h.prefs->containsKey(ForexSession::kCachedPricesKey));
  // No refresh for anybody while signed out.
  const int ticketRequests = h.server.countTo(test::kPositionsPath);
  h.clock.advance(ForexSession::kTicketTimerMs * 3);
  h.settle(100);
  QCOMPARE(h.server.countTo(test::kPositionsPath), ticketRequests);

  // The next user's accounts start the ticket timer again.
  h.accounts = Json::array({account("b1", "3003", "LIVE")});
  // The ticket timer was stopped by the sign-out, so the request after one period proves that
  // loading accounts sets it going again.
  h.loadAccounts();
  QCOMPARE(h.s().activeAccount()->id, QStringLiteral("b1"));
  const int before = h.server.countTo(test::kPositionsPath);
  h.clock.advance(ForexSession::kTicketTimerMs);
  QVERIFY(h.waitForRequests(test::kPositionsPath, before + 1));
}

void ForexSessionTest::selectAccountByIdMakesDemoPlaceholder() {
  ForexSessionHarness h;
  h.s().selectAccountById("x9");
  const auto placeholder = h.s().activeAccount();
  QVERIFY(placeholder);
  // The id also serves as the login, since nothing else is known. DEMO is the cautious assumption
  // for the kind, and the leverage stays empty instead of being invented.
  QCOMPARE(placeholder->id, QStringLiteral("x9"));
  QCOMPARE(placeholder->accountId, QStringLiteral("x9"));
  QCOMPARE(placeholder->type, QStringLiteral("DEMO"));
  QCOMPARE(placeholder->status, QStringLiteral("ACTIVE"));
  QCOMPARE(placeholder->currency, QStringLiteral("USD"));
  QCOMPARE(placeholder->mt5Status, QStringLiteral("NOT_REQUESTED"));
  QVERIFY(!placeholder->leverage);
  QCOMPARE(h.prefs->getString(ForexSession::kActiveAccountKey), QStringLiteral("x9"));
  QVERIFY(h.waitForRequests(test::kMarketsPath, 1));

  // The placeholder is the trader's choice: an answer that does not list it makes
  // no other account active, and the trader chooses again.
  h.accounts = Json::array({account("a1", "1001", "LIVE"), account("a2", "2002", "DEMO")});
  h.loadAccounts();
  QVERIFY(!h.s().activeAccount());
  QVERIFY(h.s().accountStanding() == ForexAccountStanding::removed);
  // The same kind of call that made a placeholder above is refused now, as the session has a list
  // and the id is not on it.
  QCOMPARE(h.s().selectAccountById("unknown").value_or(QString()), ForexSession::kAccountRemovedText);
  QVERIFY(!h.s().activeAccount());
  QCOMPARE(h.prefs->getString(ForexSession::kActiveAccountKey), QStringLiteral("x9"));
  h.s().selectAccountById("2002");  // matched by its login
  QCOMPARE(h.s().activeAccount()->id, QStringLiteral("a2"));
  QCOMPARE(h.prefs->getString(ForexSession::kActiveAccountKey), QStringLiteral("a2"));
  h.settle();
}

void ForexSessionTest::balancePushStoredUnderLoginAndId() {
  ForexSessionHarness h;
  h.accounts = Json::array({account("a1", "1001", "LIVE"), account("a2", "2002", "DEMO")});
  test::await(h.s().initialize());
  // The push below needs an open connection, and it needs the active account to be known so that
  // the balance can be matched to it.
  QVERIFY(test::waitUntil([&] { return h.s().activeAccount() && h.peer() && h.peer()->isOpen(); }));
  QVERIFY(test::waitUntil([&] { return h.server.countTo(test::kMarketsPath) > 0; }));
  const ForexBalanceMap before = h.s().liveBalances();
  auto live = record<std::optional<ForexAccountBalanceUpdate>>(h.s(), &ForexSession::liveBalanceStream);
  auto all = record<ForexBalanceMap>(h.s(), &ForexSession::allBalancesStream);

  h.push(Json{{"type", "account_balance_update"}, {"accountId", "1001"}, {"data", Json{{"balance", 500}}}});
  QVERIFY(test::waitUntil([&] { return !all->isEmpty(); }));
  // One push gives two entries, under the login it came with and under the matching id, so either
  // can be used for a lookup.
  QCOMPARE(all->last().keys(), QList<QString>({"1001", "a1"}));
  QCOMPARE(h.s().balanceFor(h.s().accounts().first())->balance, 500.0);
  QCOMPARE(h.s().liveBalance()->balance, 500.0);
  QCOMPARE(live->size(), 1);
  QVERIFY(before.isEmpty());  // a snapshot taken before the push

  // A push of another account is stored and published, but is not the live balance.
  h.push(Json{{"type", "account_balance_update"}, {"accountId", "9999"}, {"data", Json{{"balance", 7}}}});
  QVERIFY(test::waitUntil([&] { return all->size() == 2; }));
  // No listed account has the login 9999, so it is stored under that text alone. It comes after
  // "a1", which shows that the map keeps the order of arrival and does not sort.
  QCOMPARE(all->last().keys(), QList<QString>({"1001", "a1", "9999"}));
  QCOMPARE(live->size(), 1);
  h.settle();
}

// A backend that answers "subscribe_accounts" with the balances: a repeated
// balance is no change, and a refresh sends the account ids only when their set
// changed; a selection narrows them and the next refresh widens them again.
void ForexSessionTest::balanceSnapshotsStartNothing() {
  ForexSessionHarness h;
  // Each subscription is answered with balances, as a real backend may do. If those answers set
  // off another refresh that subscribed again, the two sides would go round in circles.
  h.answerAccountSubscriptionsWithBalances();
  h.accounts = Json::array({account("a1", "1001", "LIVE"), account("a2", "2002", "DEMO")});
  // The listed balance equals the one pushed further down, so that push counts as a repetition.
  h.accounts[0]["balance"] = 500;
  auto changed = record<ForexAccountBalanceUpdate>(h.s(), &ForexSession::balanceChanged);
  auto all = record<ForexBalanceMap>(h.s(), &ForexSession::allBalancesStream);
  test::await(h.s().initialize());
  QVERIFY(test::waitUntil([&] { return h.s().activeAccount() && h.peer() && h.peer()->isOpen(); }));
  QVERIFY(test::waitUntil([&] { return changed->size() == 2; }));  // a1 and a2, first seen
  h.settle(100);
  // The counts are taken once the start has come to rest. From here each test step can be measured
  // by the difference it makes.
  const int subscriptions = h.subscribeAccountsFrames();
  const int pushes = int(all->size());
  QCOMPARE(changed->size(), 2);

  // The same accounts again: nothing sent, nothing answered.
  test::await(h.s().refreshAccounts());
  h.settle(100);
  QCOMPARE(h.subscribeAccountsFrames(), subscriptions);
  QCOMPARE(all->size(), pushes);

  // A repeated balance is published but is no change; a new one is.
  h.push(Json{{"type", "account_balance_update"},
              {"accountId", "a1"},
              {"data", Json{{"balance", 500}, {"equity", 500}, {"margin", 0}}}});
  // The two streams differ: every balance push is published with the full map, but balanceChanged
  // speaks up just when the figures differ. Here the map count rises by one and the change count
  // stays at two.
  QVERIFY(test::waitUntil([&] { return all->size() == pushes + 1; }));
  QCOMPARE(changed->size(), 2);
  h.push(Json{{"type", "account_balance_update"},
              {"accountId", "a1"},
              {"data", Json{{"balance", 750}, {"equity", 750}, {"margin", 0}}}});
  QVERIFY(test::waitUntil([&] { return changed->size() == 3; }));
  QCOMPARE(changed->last().balance, 750.0);

  // Selecting narrows to one account, the next refresh follows them all again.
  h.s().selectAccount(h.s().accounts().last());
  QVERIFY(test::waitUntil([&] { return h.subscribeAccountsFrames() == subscriptions + 1; }));
  test::await(h.s().refreshAccounts());
  QVERIFY(test::waitUntil([&] { return h.subscribeAccountsFrames() == subscriptions + 2; }));
  h.settle(100);
  QCOMPARE(h.subscribeAccountsFrames(), subscriptions + 2);
  // The wide subscription names each account twice, first the ids and then the logins, since
  // balances may arrive under either.
  QCOMPARE(h.socket->subscribedAccountIds(), QStringList({"a1", "a2", "1001", "2002"}));
}

// ---- Dezivoz, statuses, watchlist ----------------------------------------------------

void ForexSessionTest::staleMarketAnswerIsDropped() {
  ForexSessionHarness h;
  // The accounts are made by hand and handed over as records. No account list is loaded, so both
  // can be selected.
  const auto a = ForexAccount::fromJson(account("A", "1", "LIVE"));
  const auto b = ForexAccount::fromJson(account("B", "2", "LIVE"));
  h.marketsByAccount["B"] = Json::array({market("GBPUSD")});
  auto published = record<QList<ForexMarket>>(h.s(), &ForexSession::marketsStream);

  // A's answer is slow and arrives after the switch to B.
  h.server.enqueue("GET", test::kMarketsPath, backend::Reply::json(Json::array({market("EURUSD")})).after(400));
  h.s().selectAccount(a);
  // The queued slow reply is used by whichever markets request comes first. Switching before A's
  // request has arrived could hand that reply to B.
  QVERIFY(h.waitForRequests(test::kMarketsPath, 1));
  h.s().selectAccount(b);
  QVERIFY(test::waitUntil([&] { return symbolsOf(h.s().markets()) == QStringList({"GBPUSD"}); }));
  // Longer than the 400 ms the reply for A is held back, so the late answer has certainly come in
  // when the markets are checked again.
  QTest::qWait(600);
  QCOMPARE(symbolsOf(h.s().markets()), QStringList({"GBPUSD"}));
  // One publication, from B. The answer for A is dropped without being shown even briefly.
  QCOMPARE(published->size(), 1);
  QCOMPARE(h.countFor(test::kMarketsPath, "A"), 1);

  // Two refreshes in a row: only the second answer is applied.
  h.server.enqueue("GET", test::kMarketsPath, backend::Reply::json(Json::array({market("USDJPY")})).after(300));
  h.marketsByAccount["B"] = Json::array({market("AUDUSD")});
  // Both calls start before either answer is there. The first gets the slow USDJPY reply and the
  // second the current list.
  auto first = h.s().refreshMarkets();
  auto second = h.s().refreshMarkets();
  QCOMPARE(symbolsOf(test::await(std::move(second))), QStringList({"AUDUSD"}));
  // The overtaken call does not return its own outdated answer but the markets in force, AUDUSD,
  // so a caller cannot pick up data that the session has already dropped.
  QCOMPARE(symbolsOf(test::await(std::move(first))), QStringList({"AUDUSD"}));
  QCOMPARE(symbolsOf(h.s().markets()), QStringList({"AUDUSD"}));
  h.settle();
}

void ForexSessionTest::statusKeys_data() {
  QTest::addColumn<QByteArray>("market");
  QTest::addColumn<QString>("key");
  // The key groups markets that share a status. A category is trimmed and put in upper case, so "
  // fx " gives CATEGORY:FX. A missing or blank category would lump unrelated markets together, so
  // those use their symbol instead.
  QTest::newRow("category padded") << QByteArray(R"({"symbol":"EURUSD","category":" fx "})") << "CATEGORY:FX";
  QTest::newRow("no category") << QByteArray(R"({"symbol":"eurusd"})") << "SYMBOL:EURUSD";
  QTest::newRow("blank category") << QByteArray(R"({"symbol":"gbpusd","category":"   "})") << "SYMBOL:GBPUSD";
}

void ForexSessionTest::statusKeys() {
  QFETCH(QByteArray, market);
  QFETCH(QString, key);
  QCOMPARE(ForexSession::marketStatusKey(ForexMarket::fromJson(json::parse(market))), key);
}

void ForexSessionTest::statusFreshnessAndSharedRequests() {
  ForexSessionHarness h;
  h.accounts = Json::array({account("a1", "1001", "LIVE")});
  Json markets = Json::array();
  for (const char* s :
       {"EURUSD", "GBPUSD", "USDJPY", "USDCHF", "USDCAD", "AUDUSD", "NZDUSD", "EURGBP", "EURJPY", "GBPJPY"}) {
    markets.push_back(market(s, "ACTIVE", "forex"));
  }
  markets.push_back(market("XAUUSD", "ACTIVE", "metals"));
  h.marketsByAccount["a1"] = markets;
  auto published = record<ForexMarketStatusMap>(h.s(), &ForexSession::marketStatusesStream);
  h.loadAccounts();
  // Ten markets of one category and one of another: two requests.
  QVERIFY(test::waitUntil([&] { return published->size() == 1; }));
  QCOMPARE(h.server.countTo(test::kStatusPath), 2);
  QStringList keys = published->first().keys();
  keys.sort();  // in the order the answers arrived
  QCOMPARE(keys, QStringList({"CATEGORY:FOREX", "CATEGORY:METALS"}));

  const QList<ForexMarket> list = h.s().markets();
  // The statuses were fetched at this very clock time, so the refresh has nothing to do.
  test::await(h.s().refreshMarketStatuses(list));  // fresh: nothing asked, nothing published
  QCOMPARE(h.server.countTo(test::kStatusPath), 2);
  QCOMPARE(published->size(), 1);
  // A status is fresh for 45 s. After 44 s nothing is asked; one second later both keys are out of
  // date and two more requests raise the count from 2 to 4.
  h.clock.advance(44'000);
  test::await(h.s().refreshMarketStatuses(list));
  QCOMPARE(h.server.countTo(test::kStatusPath), 2);
  h.clock.advance(1'000);
  test::await(h.s().refreshMarketStatuses(list));
  QCOMPARE(h.server.countTo(test::kStatusPath), 4);
  QCOMPARE(published->size(), 2);

  // Overlapping refreshes share one request per key.
  h.clock.advance(45'000);
  // The delay keeps the first round of requests open while the second refresh starts, which is
  // what makes the two overlap.
  h.statusReply = [](const backend::RecordedRequest&) {
    return backend::Reply::json(Json{{"isOpen", false}}).after(200);
  };
  auto one = h.s().refreshMarketStatuses(list);
  auto two = h.s().refreshMarketStatuses(list);
  test::await(std::move(one));
  test::await(std::move(two));
  // Two keys were out of date, so two requests bring the count from 4 to 6. Without sharing it
  // would be 8.
  QCOMPARE(h.server.countTo(test::kStatusPath), 6);
  QVERIFY(!h.s().isMarketOpen("EURUSD"));

  // A failed request fails the refresh; the statuses that arrived stay stored.
  h.clock.advance(45'000);
  h.statusReply = [](const backend::RecordedRequest& r) {
    if (r.query.queryItemValue("category") == "metals") return backend::Reply::json(Json{{"message", "x"}}, 500);
    return backend::Reply::json(Json{{"isOpen", true}});
  };
  // The metals request fails and the call throws, but the forex answer is kept: EURUSD, closed
  // after the round before, reads as open again.
  QVERIFY_THROWS_EXCEPTION(AppException, test::await(h.s().refreshMarketStatuses(list)));
  QVERIFY(h.s().isMarketOpen("EURUSD"));
  QCOMPARE(published->size(), 4);
}

// Sets `ended` once `task` has ended, however it ended.
static QCoro::Task<void> endsInto(QCoro::Task<void> task, std::shared_ptr<bool> ended) {
  // The exception is swallowed because the test asks whether the wait ends, not how. The task is
  // taken by value, so it lives in this coroutine for as long as it is awaited, and the shared
  // flag outlives both sides.
  try {
    co_await std::move(task);
  } catch (...) {
  }
  *ended = true;
}

// 300 markets without a category each have a status of their own: all are asked
// and published, but only a few requests are out at a time (the account, market
// and ticket loads of the start may still run beside them). A session that goes
// while most still wait its turn ends those waits without asking.
void ForexSessionTest::manyStatusesAskAFewAtATime() {
  ForexSessionHarness h;
  h.accounts = Json::array({account("a1", "1001", "LIVE")});
  Json markets = Json::array();
  // The symbols run from M1000 to M1299. Having no category, each forms its own status key, so 300
  // markets need 300 requests.
  for (int i = 0; i < 300; ++i)
    markets.push_back(Json{{"symbol", "M" + std::to_string(1000 + i)}, {"status", "ACTIVE"}});
  h.marketsByAccount["a1"] = markets;
  auto published = record<ForexMarketStatusMap>(h.s(), &ForexSession::marketStatusesStream);
  int mostInFlight = 0;
  const auto watch = [&] {
    // The polled condition also takes a sample on each pass. The result is the highest number
    // seen, not an exact peak, so it is compared with an upper limit.
    mostInFlight = std::max(mostInFlight, h.client->requestsInFlight());
    return published->size() == 1;
  };
  h.loadAccounts();
  QVERIFY(test::waitUntil(watch, 20'000));
  QCOMPARE(published->first().size(), 300);
  QCOMPARE(h.server.countTo(test::kStatusPath), 300);
  // The extra four leave room for the account, market and ticket loads that may still be running
  // beside the status requests.
  QVERIFY2(mostInFlight <= ForexSession::kMarketStatusRequestsAtOnce + 4, qPrintable(QString::number(mostInFlight)));
  QVERIFY(h.s().marketStatusFor(QStringLiteral("M1299")).has_value());

  // The next round, each answer slow: the session goes with four out and the rest waiting.
  h.clock.advance(ForexSession::kMarketStatusFreshMs);
  // Slow answers keep the first requests open, so most of the 300 are still waiting for their turn
  // when the session goes.
  h.statusReply = [](const backend::RecordedRequest&) {
    return backend::Reply::json(Json{{"data", Json{{"isOpen", true}}}}).after(300);
  };
  // Starts the count at zero, so that the figure at the end covers this round alone.
  h.server.clearRequests();
  auto ended = std::make_shared<bool>(false);
  const auto refresh = endsInto(h.s().refreshMarketStatuses(h.s().markets()), ended);
  // At least one request must be out before the session is destroyed. Otherwise there would be no
  // started round to break off.
  QVERIFY(h.waitForRequests(test::kStatusPath, 1));
  h.session.reset();
  QVERIFY(test::waitUntil([&] { return *ended && h.client->requestsInFlight() == 0; }));
  // The requests already out may finish, but none of the waiting ones may be sent once the session
  // is gone.
  QVERIFY(h.server.countTo(test::kStatusPath) <= ForexSession::kMarketStatusRequestsAtOnce);
}

void ForexSessionTest::activeSymbolMovesToFirstAllowed() {
  ForexSessionHarness h;
  h.accounts = Json::array({account("a1", "1001", "LIVE")});
  // EURUSD, the default symbol, is suspended. The next market is usable, as "open" in lower case
  // counts as active, so the choice moves there and not to USDJPY.
  h.marketsByAccount["a1"] = Json::array({market("EURUSD", "SUSPENDED"), market("gbpusd", "open"), market("USDJPY")});
  auto symbols = record<QString>(h.s(), &ForexSession::activeSymbolStream);
  h.loadAccounts();
  QVERIFY(test::waitUntil([&] { return !symbols->isEmpty(); }));
  QCOMPARE(*symbols, QStringList({"GBPUSD"}));
  QCOMPARE(h.s().activeSymbol(), QStringLiteral("GBPUSD"));
  // The published and saved symbol is in upper case, while the market record below keeps the
  // backend's spelling "gbpusd".
  QCOMPARE(h.prefs->getString(ForexSession::kActiveSymbolKey), QStringLiteral("GBPUSD"));
  QCOMPARE(h.s().allowedQuoteSymbols(), QStringList({"GBPUSD", "USDJPY"}));
  QCOMPARE(h.s().marketFor("GbpUsd")->symbol, QStringLiteral("gbpusd"));
  // Symbols are compared in their one normalised form: blanks and separators do not count.
  QCOMPARE(h.s().marketFor(" gbp/usd ")->symbol, QStringLiteral("gbpusd"));
}

// The pairs that price a position's quote currency in dollars are asked for only
// where a market lists them, whichever way round; the ticker is never polled for a
// pair the backend does not have, however long the terminal runs.
void ForexSessionTest::conversionPairsOnlyFromListedMarkets_data() {
  QTest::addColumn<QString>("symbol");
  QTest::addColumn<QStringList>("listed");
  QTest::addColumn<QStringList>("asked");
  QTest::addColumn<QStringList>("neverAsked");
  // A EURAUD position earns Australian dollars, and either AUDUSD or USDAUD could turn them into
  // US dollars. The markets list AUDUSD, so that one is asked for and the reverse is not.
  QTest::newRow("AUD by AUDUSD") << "EURAUD" << QStringList{"EURUSD", "AUDUSD", "EURAUD"} << QStringList{"AUDUSD"}
                                 << QStringList{"USDAUD"};
  QTest::newRow("CAD by USDCAD") << "EURCAD" << QStringList{"EURUSD", "USDCAD", "EURCAD"} << QStringList{"USDCAD"}
                                 << QStringList{"CADUSD"};
  // Where both directions are listed both are asked for, so nothing remains that must not be
  // asked.
  QTest::newRow("both listed") << "EURJPY" << QStringList{"EURJPY", "USDJPY", "JPYUSD"}
                               << QStringList{"USDJPY", "JPYUSD"} << QStringList{};
  // AUDUSD is among the socket's default symbols, polled until the markets are known.
  QTest::newRow("neither listed") << "EURAUD" << QStringList{"EURUSD", "EURAUD"} << QStringList{}
                                  << QStringList{"USDAUD"};
}

void ForexSessionTest::conversionPairsOnlyFromListedMarkets() {
  QFETCH(QString, symbol);
  QFETCH(QStringList, listed);
  QFETCH(QStringList, asked);
  QFETCH(QStringList, neverAsked);
  ForexSessionHarness h;
  // Set to a weekday, when currency markets are open by the weekly hours.
  h.clock.setNow(test::kWeekdayMs);
  h.accounts = Json::array({account("a1", "1001", "LIVE")});
  Json markets = Json::array();
  for (const QString& s : listed) markets.push_back(market(json::toStd(s).c_str(), "ACTIVE", "forex"));
  h.marketsByAccount["a1"] = markets;
  h.positionsByAccount["a1"] = Json::array({test::position("p1", json::toStd(symbol).c_str(), "a1", 1.6, 1)});
  h.startWithAccount();
  QVERIFY(test::waitUntil(
      [&] { return h.s().openPositions().size() == 1 && h.s().markets().size() == qsizetype(listed.size()); }));
  // Two quiet minutes: the ticket timer's reads and the price poll's cycles run.
  for (qint64 ms = 0; ms < 120'000; ms += 300) {
    // 400 small steps of 300 ms make up the two minutes. The short real wait in each lets timers
    // and network answers be handled before time moves on; one big jump would not let poll and
    // answer alternate.
    h.clock.advance(300);
    QTest::qWait(2);
  }
  h.settle();
  const auto tickerAsks = [&](const QString& pair) {
    int n = 0;
    for (const auto& r : h.server.requestsTo(QStringLiteral("/api/forex/market/ticker"))) {
      // The query holds a comma-separated list whose commas may be percent-encoded, so it is
      // decoded before splitting. Comparing whole entries avoids a match inside a longer text.
      n += r.query.queryItemValue("symbols", QUrl::FullyDecoded).split(',').contains(pair) ? 1 : 0;
    }
    return n;
  };
  for (const QString& pair : neverAsked) QCOMPARE(tickerAsks(pair), 0);
  for (const QString& pair : asked) QVERIFY2(tickerAsks(pair) > 0, qPrintable(pair));
  // The subscription is checked besides the polling, since an unlisted pair must reach the backend
  // by neither way.
  const QStringList subscribed = h.socket->requestedPriceSymbols();
  for (const QString& pair : asked) QVERIFY2(subscribed.contains(pair), qPrintable(subscribed.join(',')));
  for (const QString& pair : neverAsked) QVERIFY2(!subscribed.contains(pair), qPrintable(subscribed.join(',')));
}

void ForexSessionTest::watchlistNormalisation() {
  ForexSessionHarness h;
  QVERIFY(h.s().watchlist().isEmpty());
  // Written past the session's own methods, so the clean-up has to happen on reading: blanks are
  // trimmed, empty entries dropped and letters put in upper case.
  h.prefs->setStringList(ForexSession::kWatchlistKey, {" eurusd", "", "GBPUSD", "  "});
  QCOMPARE(h.s().watchlist(), QStringList({"EURUSD", "GBPUSD"}));
}

void ForexSessionTest::watchlistEditsKeepKnownSymbols() {
  ForexSessionHarness h;
  h.s().setWatchlist({"EURUSD"});  // no markets loaded: nothing is known
  // Symbols are checked against the loaded markets. With none loaded even EURUSD is unknown, so an
  // empty list is saved.
  QCOMPARE(h.prefs->getStringList(ForexSession::kWatchlistKey), QStringList());

  h.accounts = Json::array({account("a1", "1001", "LIVE")});
  h.marketsByAccount["a1"] = Json::array({market("EURUSD"), market("GBPUSD"), market("USDJPY", "SUSPENDED")});
  h.loadAccounts();
  QVERIFY(test::waitUntil([&] { return h.s().markets().size() == 3; }));
  h.s().setWatchlist({"usdjpy", "XXXYYY", "eurusd"});
  // The unknown XXXYYY is dropped and the given order is kept. USDJPY stays although it is
  // suspended: an entry has to be known, not tradable.
  QCOMPARE(h.s().watchlist(), QStringList({"USDJPY", "EURUSD"}));
  h.s().addQuote("gbpusd");
  // EURUSD is already on the list, so adding it again changes neither the list nor its order.
  h.s().addQuote("EURUSD");
  QCOMPARE(h.s().watchlist(), QStringList({"USDJPY", "EURUSD", "GBPUSD"}));
  h.s().removeQuote("usdjpy");
  QCOMPARE(h.s().watchlist(), QStringList({"EURUSD", "GBPUSD"}));

  // A write that fails publishes nothing and reaches the caller.
  auto saved = record<QStringList>(h.s(), &ForexSession::watchlistStream);
  // The write has to come before the announcement. The other way round, listeners would show a
  // quote that is gone after a restart.
  h.prefs->failWrites = true;
  QVERIFY_THROWS_EXCEPTION(CacheException, h.s().addQuote("USDJPY"));
  QVERIFY(saved->isEmpty());
  h.prefs->failWrites = false;
}

void ForexSessionTest::removingFromEmptyWatchlistListsEveryOther() {
  ForexSessionHarness h;
  h.accounts = Json::array({account("a1", "1001", "LIVE")});
  h.marketsByAccount["a1"] = Json::array({market("EURUSD"), market("GBPUSD"), market("USDJPY", "SUSPENDED")});
  h.loadAccounts();
  QVERIFY(test::waitUntil([&] { return h.s().markets().size() == 3; }));
  auto saved = record<QStringList>(h.s(), &ForexSession::watchlistStream);
  // An empty watchlist stands for "show everything". Taking one quote away therefore has to write
  // out the rest, or the list would stay empty and GBPUSD would remain visible. The suspended
  // USDJPY is written too, so it can appear once it is active.
  h.s().removeQuote("GBPUSD");
  QCOMPARE(h.prefs->getStringList(ForexSession::kWatchlistKey), QStringList({"EURUSD", "USDJPY"}));
  QCOMPARE(*saved, (QList<QStringList>{QStringList({"EURUSD", "USDJPY"})}));
}

void ForexSessionTest::displayFollowsServerOrder() {
  ForexSessionHarness h;
  h.accounts = Json::array({account("a1", "1001", "LIVE")});
  h.marketsByAccount["a1"] =
      Json::array({market("EURUSD"), market("GBPUSD"), market("USDJPY"), market("USDCHF", "SUSPENDED")});
  h.loadAccounts();
  QVERIFY(test::waitUntil([&] { return h.s().markets().size() == 4; }));
  // An empty watchlist shows every active market and offers nothing to add.
  QCOMPARE(symbolsOf(h.s().quotesForDisplay()), QStringList({"EURUSD", "GBPUSD", "USDJPY"}));
  QVERIFY(h.s().quotesAvailableToAdd().isEmpty());
  // The list is given as USDJPY, EURUSD but shown in the order of the markets, EURUSD first.
  // USDCHF is suspended, so it is neither shown nor offered for adding.
  h.s().setWatchlist({"USDJPY", "EURUSD"});
  QCOMPARE(symbolsOf(h.s().quotesForDisplay()), QStringList({"EURUSD", "USDJPY"}));
  QCOMPARE(symbolsOf(h.s().quotesAvailableToAdd()), QStringList({"GBPUSD"}));
}

void ForexSessionTest::chartIntervalWritesOnlyChanges() {
  ForexSessionHarness h;
  // "15m" is already the interval in use and the next text is blank, so neither call may write the
  // key. It stays absent, and the default can still apply.
  h.s().selectChartInterval("15m");
  h.s().selectChartInterval("   ");
  QVERIFY(!h.prefs->containsKey(ForexSession::kChartIntervalKey));
  h.s().selectChartInterval(" 1h ");
  QCOMPARE(h.s().chartInterval(), QStringLiteral("1h"));
  QCOMPARE(h.prefs->getString(ForexSession::kChartIntervalKey), QStringLiteral("1h"));

  // A symbol is published every time it is chosen, also unchanged; blanks are ignored.
  auto symbols = record<QString>(h.s(), &ForexSession::activeSymbolStream);
  // The same symbol in two spellings gives two announcements, both normalised, while the blank
  // text gives none.
  h.s().selectSymbol(" gbpusd ");
  h.s().selectSymbol("GBPUSD");
  h.s().selectSymbol("  ");
  QCOMPARE(*symbols, QStringList({"GBPUSD", "GBPUSD"}));
  QCOMPARE(h.prefs->getString(ForexSession::kActiveSymbolKey), QStringLiteral("GBPUSD"));
}

// ---- Live profit and market hours ----------------------------------------------------

void ForexSessionTest::profit_data() {
  QTest::addColumn<QByteArray>("position");
  QTest::addColumn<QByteArray>("tick");
  QTest::addColumn<double>("expected");
  // A buy is valued at the bid, the price it could be closed at: (1.1010 - 1.1) * 1 lot * 100000 =
  // 100. A sell uses the ask: (1.1 - 1.1012) * 100000 = -120.
  const QByteArray eurTick = R"({"symbol":"EURUSD","bid":1.1010,"ask":1.1012,"price":1.1011})";
  QTest::newRow("buy at the bid") << QByteArray(R"({"symbol":"EURUSD","side":"BUY","lots":1,"entryPrice":1.1})")
                                  << eurTick << 100.0;
  QTest::newRow("sell at the ask") << QByteArray(R"({"symbol":"EURUSD","side":"SELL","lots":1,"entryPrice":1.1})")
                                   << eurTick << -120.0;
  // (150 - 149) * 0.5 lots * 100000 = 50000 yen. Divided by the USDJPY rate of 149 this is about
  // 335.57 dollars.
  QTest::newRow("yen converted with USDJPY")
      << QByteArray(R"({"symbol":"USDJPY","side":"SELL","lots":0.5,"entryPrice":150})")
      << QByteArray(R"({"symbol":"USDJPY","bid":148.98,"ask":149,"price":149})") << 50'000.0 / 149.0;
  // Without a market record the contract size follows from the symbol: (2010 - 2000) * 0.1 lots *
  // 100 = 100.
  QTest::newRow("gold without market: size 100")
      << QByteArray(R"({"symbol":"XAUUSD","side":"BUY","lots":0.1,"entryPrice":2000})")
      << QByteArray(R"({"symbol":"XAUUSD","bid":2010,"ask":2010.5,"price":2010})") << 100.0;
  // Crypto counts one unit per lot: (40100 - 40000) * 0.01 * 1 = 1. The currency size of 100000
  // would give 100000 instead.
  QTest::newRow("BTCUSD without market: size 1")
      << QByteArray(R"({"symbol":"BTCUSD","side":"BUY","lots":0.01,"entryPrice":40000})")
      << QByteArray(R"({"symbol":"BTCUSD","bid":40100,"price":40100})") << 1.0;
  // The separator must not hide that this is a currency pair: (1.251 - 1.25) * 0.1 * 100000 = 10.
  QTest::newRow("slashed pair without market: size 100000")
      << QByteArray(R"({"symbol":"GBP/USD","side":"BUY","lots":0.1,"entryPrice":1.25})")
      << QByteArray(R"({"symbol":"GBPUSD","bid":1.251,"price":1.251})") << 10.0;
  // The profit of 1 * 100000 yen is converted with the separately seeded USDJPY price of 149,
  // giving about 671.14 dollars.
  QTest::newRow("yen cross written eur-jpy converted with USDJPY")
      << QByteArray(R"({"symbol":"eur-jpy","side":"BUY","lots":1,"entryPrice":160})")
      << QByteArray(R"({"symbol":"EURJPY","bid":161,"price":161})") << 100'000.0 / 149.0;
  QTest::newRow("US30 without market: size 1")
      << QByteArray(R"({"symbol":"US30","side":"BUY","lots":1,"entryPrice":35000})")
      << QByteArray(R"({"symbol":"US30","bid":35010,"price":35010})") << 10.0;
  // The profit would be in pounds, and no rate from pounds to dollars is at hand. The server's
  // figure is used rather than an unconverted one.
  QTest::newRow("no rate: the server's profit")
      << QByteArray(R"({"symbol":"EURGBP","side":"BUY","lots":1,"entryPrice":0.85,"profit":55})")
      << QByteArray(R"({"symbol":"EURGBP","bid":0.86,"price":0.86})") << 55.0;
  // The limit is treated differently in the two paths: exactly 1e7 is rejected here, while the
  // closed market below accepts 1e7 and rejects what lies above it. A rejected figure becomes 0.
  QTest::newRow("no rate: 1e7 is bogus")
      << QByteArray(R"({"symbol":"EURGBP","side":"BUY","lots":1,"entryPrice":0.85,"profit":10000000})")
      << QByteArray(R"({"symbol":"EURGBP","bid":0.86,"price":0.86})") << 0.0;
  QTest::newRow("closed market: 1e7 passes")
      << QByteArray(R"({"symbol":"GER40","side":"BUY","lots":1,"entryPrice":1,"profit":10000000})") << QByteArray()
      << 1e7;
  QTest::newRow("closed market: above 1e7 is bogus")
      << QByteArray(R"({"symbol":"GER40","side":"BUY","lots":1,"entryPrice":1,"profit":10000000.01})") << QByteArray()
      << 0.0;
  // (1.1010 - 1.1) * 200000 lots * 100000 = 20 million, which is not believed, so the server's 42
  // is used.
  QTest::newRow("absurd result: the server's profit")
      << QByteArray(R"({"symbol":"EURUSD","side":"BUY","lots":200000,"entryPrice":1.1,"profit":42})") << eurTick
      << 42.0;
  // With no bid in the tick its general price serves: (1.1005 - 1.1) * 100000 = 50. With no tick
  // at all, the next row takes the price held in the position: (1.102 - 1.1) * 100000 = 200.
  QTest::newRow("no bid: the tick's price")
      << QByteArray(R"({"symbol":"EURUSD","side":"BUY","lots":1,"entryPrice":1.1})")
      << QByteArray(R"({"symbol":"EURUSD","price":1.1005})") << 50.0;
  QTest::newRow("no tick: the held price")
      << QByteArray(R"({"symbol":"EURUSD","side":"BUY","lots":1,"entryPrice":1.1,"currentPrice":1.102})")
      << QByteArray() << 200.0;
  QTest::newRow("no price at all: the server's profit")
      << QByteArray(R"({"symbol":"EURUSD","side":"BUY","lots":1,"entryPrice":1.1,"profit":3})") << QByteArray() << 3.0;
}

void ForexSessionTest::profit() {
  QFETCH(QByteArray, position);
  QFETCH(QByteArray, tick);
  QFETCH(double, expected);
  ForexSessionHarness h;
  h.clock.setNow(test::utcMs("2024-03-12T12:00:00Z"));  // a Tuesday
  h.accounts = Json::array({account("a1", "1001", "LIVE")});
  // EURUSD states its contract size itself. GER40 is given the category "closed", which the status
  // reply below answers with a closed market.
  h.marketsByAccount["a1"] = Json::array({Json{{"symbol", "EURUSD"}, {"category", "forex"}, {"contractSize", 100000}},
                                          market("USDJPY", "ACTIVE", "forex"), market("GER40", "ACTIVE", "closed")});
  h.statusReply = [](const backend::RecordedRequest& r) {
    return backend::Reply::json(Json{{"isOpen", r.query.queryItemValue("category") != "closed"}});
  };
  auto statuses = record<ForexMarketStatusMap>(h.s(), &ForexSession::marketStatusesStream);
  h.loadAccounts();
  // The statuses must be known first, as an open market is valued from prices and a closed one
  // from the server's profit.
  QVERIFY(test::waitUntil([&] { return !statuses->isEmpty(); }));
  // Gives the session the rate that the yen rows need. The USDJPY row brings a tick of its own as
  // well, at the same price of 149.
  h.socket->seedCachedPrices({ForexPriceTick::fromJson(Json{{"symbol", "USDJPY"}, {"price", 149}}, "cache")});

  const auto p = ForexPosition::fromJson(json::parse(position));
  std::optional<ForexPriceTick> t;
  if (!tick.isEmpty()) t = ForexPriceTick::fromJson(json::parse(tick), "websocket");
  // The values come from floating-point arithmetic on prices such as 1.1010, so an exact
  // comparison would fail on rounding.
  QVERIFY2(qAbs(h.s().pnlForPosition(p, t) - expected) < 1e-6,
           qPrintable(QString::number(h.s().pnlForPosition(p, t), 'f', 6)));
  QCOMPARE(h.s().contractSizeFor("EURUSD"), 100000.0);
  QCOMPARE(h.s().contractSizeFor("USDJPY"), 100000.0);
  // Metals have 100 units a lot, indices and crypto one. The symbol is normalised first, so
  // "xagusd" and "sol/usd" are recognised as well.
  QCOMPARE(h.s().contractSizeFor("xagusd"), 100.0);
  QCOMPARE(h.s().contractSizeFor("NAS100"), 1.0);
  QCOMPARE(h.s().contractSizeFor("ETHUSD"), 1.0);
  QCOMPARE(h.s().contractSizeFor("sol/usd"), 1.0);
}

void ForexSessionTest::fallbackMarketHours_data() {
  QTest::addColumn<QString>("symbol");
  QTest::addColumn<QString>("at");
  QTest::addColumn<bool>("open");
  // The currency week opens on Sunday at 21:00 UTC and closes on Friday at 21:00. The opening
  // minute belongs to it and the closing minute does not, which is why each edge is tested one
  // minute before and on the hour.
  QTest::newRow("EURUSD Sunday 20:59") << "EURUSD"
                                       << "2024-03-10T20:59:00Z" << false;
  QTest::newRow("EURUSD Sunday 21:00") << "EURUSD"
                                       << "2024-03-10T21:00:00Z" << true;
  QTest::newRow("EURUSD Friday 20:59") << "EURUSD"
                                       << "2024-03-08T20:59:00Z" << true;
  QTest::newRow("EURUSD Friday 21:00") << "EURUSD"
                                       << "2024-03-08T21:00:00Z" << false;
  QTest::newRow("EURUSD Saturday") << "EURUSD"
                                   << "2024-03-09T12:00:00Z" << false;
  QTest::newRow("slashed EUR/USD Sunday 21:00") << "EUR/USD"
                                                << "2024-03-10T21:00:00Z" << true;
  QTest::newRow("eur-usd Friday 21:00") << "eur-usd"
                                        << "2024-03-08T21:00:00Z" << false;
  QTest::newRow("XAUUSD Saturday") << "XAUUSD"
                                   << "2024-03-09T12:00:00Z" << false;
  // An index follows other hours than currencies: it is open on Friday at 23:00, when EURUSD has
  // closed, and still closed on Sunday at 22:00, when EURUSD is open again.
  QTest::newRow("US30 indices Friday 23:00") << "US30"
                                             << "2024-03-08T23:00:00Z" << true;
  QTest::newRow("US30 indices Sunday 22:00") << "US30"
                                             << "2024-03-10T22:00:00Z" << false;
  QTest::newRow("BTCUSD Saturday") << "BTCUSD"
                                   << "2024-03-09T03:00:00Z" << true;
  QTest::newRow("SOLUSD Saturday") << "SOLUSD"
                                   << "2024-03-09T03:00:00Z" << true;
  QTest::newRow("ltc/usd Sunday 20:00") << "ltc/usd"
                                        << "2024-03-10T20:00:00Z" << true;
  // The symbol does not look like a crypto pair. Its market record carries the category "crypto",
  // and that is what keeps it open on a Sunday.
  QTest::newRow("crypto category Sunday") << "SOLANA"
                                          << "2024-03-10T03:00:00Z" << true;
}

void ForexSessionTest::fallbackMarketHours() {
  QFETCH(QString, symbol);
  QFETCH(QString, at);
  QFETCH(bool, open);
  ForexSessionHarness h;
  // No status can be fetched, so the weekly hours decide.
  h.statusReply = [](const backend::RecordedRequest&) { return backend::Reply::json(Json{{"message", "x"}}, 500); };
  h.accounts = Json::array({account("a1", "1001", "LIVE")});
  h.marketsByAccount["a1"] = Json::array({market("US30", "ACTIVE", "indices"), market("SOLANA", "ACTIVE", "crypto")});
  h.loadAccounts();
  QVERIFY(test::waitUntil([&] { return h.s().markets().size() == 2; }));
  // Two categories mean two status requests. Once both have been made the session has had its
  // chance to learn a status, and the check below confirms that it has none.
  QVERIFY(h.waitForRequests(test::kStatusPath, 2));
  // The clock is set after loading, so the row's moment applies to the question itself and not to
  // the start of the session.
  h.clock.setNow(test::utcMs(at.toLatin1().constData()));
  QVERIFY(!h.s().marketStatusFor(symbol));
  QCOMPARE(h.s().isMarketOpen(symbol), open);
}

void ForexSessionTest::fetchedStatusDecidesMarketOpen() {
  ForexSessionHarness h;
  h.clock.setNow(test::utcMs("2024-03-12T12:00:00Z"));  // a Tuesday, when FX is open by the hours
  h.statusReply = [](const backend::RecordedRequest&) { return backend::Reply::json(Json{{"isOpen", false}}); };
  h.accounts = Json::array({account("a1", "1001", "LIVE")});
  h.marketsByAccount["a1"] = Json::array({market("EURUSD", "ACTIVE", "forex")});
  h.loadAccounts();
  QVERIFY(test::waitUntil([&] { return h.s().marketStatusFor("EURUSD").has_value(); }));
  QVERIFY(!h.s().isMarketOpen("EURUSD"));
  // A fetched status applies just to the market it was fetched for. GBPUSD has no record, so the
  // weekly hours answer for it, and on a Tuesday they say open.
  QVERIFY(h.s().isMarketOpen("GBPUSD"));  // no market record: the hours decide
  const auto p = ForexPosition::fromJson(json::parse(R"({"symbol":"EURUSD","lots":1,"entryPrice":1.1,"profit":9})"));
  // The tick would give a large profit, (1.2 - 1.1) * 100000 = 10000 for a buy, but the market is
  // closed by its fetched status, so the server's 9 stands.
  QCOMPARE(h.s().pnlForPosition(p, ForexPriceTick::fromJson(json::parse(R"({"bid":1.2})"), "")), 9.0);
}

void ForexSessionTest::registeredLazilyOnTheForexServices() {
  backend::LoopbackBackend server;
  QVERIFY(server.start());
  // The configuration is shared by the whole process. It is cleared before being set here and
  // again at the end, so that no other test meets this server's address.
  AppConfig::resetForTesting();
  AppConfig::initialize(test::writeTempConfig(Json{{"baseUrl", json::toStd(server.baseUrl())}}));
  ServiceRegistry r;
  auto secure = std::make_shared<InMemorySecureStore>();
  r.registerLazySingleton<PreferencesStore>([] { return std::make_shared<InMemoryPreferencesStore>(); });
  // The same store is handed to the registry and to the API client, so both work on one set of
  // stored values.
  r.registerLazySingleton<SecureStore>([secure] { return secure; });
  r.registerLazySingleton<ApiClient>(
      [secure] { return std::make_shared<ApiClient>(std::make_shared<QNetworkAccessManager>(), secure); });
  registerForexFeature(r);
  registerForexSocket(r);
  registerForexSession(r);
  // Asked before the first get(), so it tells how the session was registered and does not depend
  // on an instance having been built.
  QVERIFY(r.lifetimeOf(typeid(ForexSession)) == ServiceRegistry::Lifetime::lazySingleton);
  auto session = r.get<ForexSession>();
  QVERIFY(session);
  QVERIFY(r.get<ForexSession>() == session);

  // An instance already registered is kept.
  ServiceRegistry other;
  // Built from services of the first registry, while the second registry holds nothing but this
  // session. registerForexSession() must leave the existing entry alone, which the last comparison
  // checks by identity.
  auto mine =
      std::make_shared<ForexSession>(r.get<ForexService>(), r.get<ForexWebSocketService>(), r.get<PreferencesStore>());
  other.registerLazySingleton<ForexSession>([mine] { return mine; });
  registerForexSession(other);
  QVERIFY(other.get<ForexSession>() == mine);
  AppConfig::resetForTesting();
}

void ForexSessionTest::signOutWithoutASessionRemovesThePositionsFile() {
  // A run that signs out before its session is built (a stale sign-in refused at
  // launch) still leaves no positions of the last user on disk.
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  const QString prefsPath = dir.filePath(QStringLiteral("preferences.json"));
  // The path of the positions file is derived from that of the preferences, so both sit in the
  // same directory and vanish with the temporary one.
  const QString cacheFile = ForexPositionsCacheText::fileBeside(prefsPath);
  {
    // The inner scope closes the file before the clean-up runs. This flushes the text to disk and
    // avoids removing a file that is still open, which some systems refuse.
    QFile file(cacheFile);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(R"([{"id":"p1","symbol":"EURUSD","lots":1}])");
  }
  ServiceRegistry r;
  auto prefs = std::make_shared<FilePreferencesStore>(prefsPath);
  r.registerLazySingleton<PreferencesStore>([prefs] { return prefs; });
  auto cleaner = std::make_shared<UserDataCleaner>(prefs, std::make_shared<InMemorySecureStore>());
  r.registerLazySingleton<UserDataCleaner>([cleaner] { return cleaner; });
  // The services that a session needs are not registered here, so none can be built. The removal
  // therefore has to be tied to the cleaner at registration, and the cleaner has to be in the
  // registry before this call.
  registerForexSession(r);
  // The store and the plain path must lead to the same file. Otherwise the test could plant one
  // file while the clean-up looked for another.
  QCOMPARE(ForexPositionsCacheText::fileFor(*prefs), cacheFile);
  QCOMPARE(test::await(cleaner->run()), 0);
  QVERIFY(!QFile::exists(cacheFile));
}
