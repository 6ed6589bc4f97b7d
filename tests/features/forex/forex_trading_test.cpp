#include "features/forex/forex_trading_test.h"

#include <QTest>
#include <functional>

#include "core/async/detached.h"
#include "features/forex/data/services/forex_trading.h"
#include "features/forex/forex_session_harness.h"

using namespace qv;
using backend::Reply;
using test::ForexSessionHarness;

namespace {

const QString kOrderPath = QStringLiteral("/api/forex/trade/order");
const QString kModifyPath = QStringLiteral("/api/forex/trade/positions/modify");
const QString kClosePath = QStringLiteral("/api/forex/trade/positions/close");
const QString kBulkClosePath = QStringLiteral("/api/forex/trade/positions/bulk-close");
const QString kCancelPath = QStringLiteral("/api/forex/trade/orders/9c02");

const ForexPosition* heldPosition(const ForexSession& s, const QString& id) {
  for (const ForexPosition& p : s.openPositions()) {
    if (p.id == id) return &p;
  }
  return nullptr;
}

bool holdsOrder(const ForexSession& s, const QString& id) {
  for (const ForexOrder& o : s.pendingOrders()) {
    if (o.id == id) return true;
  }
  return false;
}

// One trading operation as a screen uses it: what it sends, how the session
// shows it having happened, and what the backend lists once it took it.
struct Operation {
  QByteArray method;
  QString path;
  Json answer;  // the backend's answer when it takes the request
  std::function<QCoro::Task<ForexTradeResult>(ForexTrading&)> run;
  std::function<bool(const ForexSession&)> shown;
  std::function<void(ForexSessionHarness&)> taken;
  bool shownBeforeAnswer = false;
};

ForexEntryIntent marketBuy() {
  return ForexEntryIntent{.accountId = test::kLiveId,
                          .leverage = 100,
                          .symbol = QStringLiteral("EURUSD"),
                          .side = QStringLiteral("BUY"),
                          .type = QStringLiteral("MARKET"),
                          .lots = 0.3,
                          .shownPrice = 1.0862};
}

ForexLevelsIntent newLevels() {
  return ForexLevelsIntent{.accountId = test::kLiveId,
                           .positionId = QStringLiteral("7f3a91"),
                           .stopLoss = 1.07,
                           .takeProfit = 1.1,
                           .formerStopLoss = std::nullopt,
                           .formerTakeProfit = std::nullopt};
}

bool hasNewLevels(const ForexSession& s) {
  const ForexPosition* p = heldPosition(s, QStringLiteral("7f3a91"));
  return p && p->stopLossPrice == 1.07 && p->takeProfitPrice == 1.1;
}

// The operations by screen rule.
QList<std::pair<const char*, Operation>> operationTable() {
  const auto enteredMarket = [](const ForexSession& s) {
    for (const ForexPosition& p : s.openPositions()) {
      if (p.symbol == u"EURUSD" && p.lots == 0.3) return true;
    }
    return false;
  };
  const auto addBought = [](ForexSessionHarness& fx) {
    Json positions = test::terminalPositions();
    positions.push_back(test::position("p-new", "EURUSD", "live-1", 1.0863, 0.3));
    fx.positionsByAccount.insert(test::kLiveId, positions);
  };
  const auto withoutFirst = [](ForexSessionHarness& fx) {
    Json positions = test::terminalPositions();
    positions.erase(positions.begin());
    fx.positionsByAccount.insert(test::kLiveId, positions);
  };
  return {
      {"market order, shown before the answer (one-click bar)",
       {"POST", kOrderPath, Json{{"data", {{"positionId", "p-new"}, {"entryPrice", 1.0863}, {"message", "Filled"}}}},
        [](ForexTrading& t) { return t.placeOrder(marketBuy(), ForexShowRule::beforeAnswer); }, enteredMarket,
        addBought, true}},
      {"market order, shown on success (order ticket)",
       {"POST", kOrderPath, Json{{"data", {{"positionId", "p-new"}, {"entryPrice", 1.0863}, {"message", "Filled"}}}},
        [](ForexTrading& t) { return t.placeOrder(marketBuy(), ForexShowRule::onSuccess); }, enteredMarket, addBought,
        false}},
      {"pending order (order ticket)",
       {"POST", kOrderPath, Json{{"data", {{"id", "o-new"}, {"price", 1.07}, {"message", "Placed"}}}},
        [](ForexTrading& t) {
          ForexEntryIntent limit = marketBuy();
          limit.type = QStringLiteral("LIMIT");
          limit.price = 1.07;
          limit.shownPrice = 1.07;
          return t.placeOrder(limit, ForexShowRule::onSuccess);
        },
        [](const ForexSession& s) { return holdsOrder(s, QStringLiteral("o-new")); },
        [](ForexSessionHarness& fx) {
          Json orders = test::terminalOrders();
          orders.push_back(Json{{"id", "o-new"},
                                {"accountId", "live-1"},
                                {"symbol", "EURUSD"},
                                {"side", "BUY"},
                                {"type", "LIMIT"},
                                {"lots", 0.3},
                                {"price", 1.07},
                                {"status", "PENDING"}});
          fx.ordersByAccount.insert(test::kLiveId, orders);
        },
        false}},
      {"levels, shown before the answer (trade book)",
       {"POST", kModifyPath, Json{{"message", "Modified"}},
        [](ForexTrading& t) { return t.modifyLevels(newLevels(), ForexShowRule::beforeAnswer); }, hasNewLevels,
        [](ForexSessionHarness& fx) {
          Json positions = test::terminalPositions();
          positions[0]["stopLossPrice"] = 1.07;
          positions[0]["takeProfitPrice"] = 1.1;
          fx.positionsByAccount.insert(test::kLiveId, positions);
        },
        true}},
      {"levels, shown on success (chart drag)",
       {"POST", kModifyPath, Json{{"message", "Modified"}},
        [](ForexTrading& t) { return t.modifyLevels(newLevels(), ForexShowRule::onSuccess); }, hasNewLevels,
        [](ForexSessionHarness& fx) {
          Json positions = test::terminalPositions();
          positions[0]["stopLossPrice"] = 1.07;
          positions[0]["takeProfitPrice"] = 1.1;
          fx.positionsByAccount.insert(test::kLiveId, positions);
        },
        false}},
      {"close",
       {"POST", kClosePath, Json{{"data", {{"message", "Closed"}}}},
        [](ForexTrading& t) { return t.close(test::kLiveId, QStringLiteral("7f3a91"), 0.1); },
        [](const ForexSession& s) { return !heldPosition(s, QStringLiteral("7f3a91")); }, withoutFirst, false}},
      {"close several",
       {"POST", kBulkClosePath,
        Json{{"data", {{"results", {{"successful", {"7f3a91"}}}}, {"message", "Closed 1 of 1 position(s)"}}}},
        [](ForexTrading& t) { return t.closeSeveral(test::kLiveId, {QStringLiteral("7f3a91")}); },
        [](const ForexSession& s) { return !heldPosition(s, QStringLiteral("7f3a91")); }, withoutFirst, false}},
      {"cancel a pending order",
       {"DELETE", kCancelPath, Json::object(),
        [](ForexTrading& t) { return t.cancelOrder(test::kLiveId, QStringLiteral("9c02")); },
        [](const ForexSession& s) { return !holdsOrder(s, QStringLiteral("9c02")); },
        [](ForexSessionHarness& fx) { fx.ordersByAccount.insert(test::kLiveId, Json::array()); }, false}},
  };
}

enum class Answer { taken, refused, unreachable };

}  // namespace

void ForexTradingTest::operations_data() {
  QTest::addColumn<int>("operation");
  QTest::addColumn<int>("answer");
  const auto all = operationTable();
  for (int i = 0; i < all.size(); ++i) {
    QTest::addRow("%s: taken", all[i].first) << i << int(Answer::taken);
    QTest::addRow("%s: refused", all[i].first) << i << int(Answer::refused);
    QTest::addRow("%s: unreachable", all[i].first) << i << int(Answer::unreachable);
  }
}

void ForexTradingTest::operations() {
  QFETCH(int, operation);
  QFETCH(int, answer);
  const Operation op = operationTable()[operation].second;
  ForexSessionHarness fx;
  fx.startTerminal();
  const bool severalClose = op.path == kBulkClosePath;
  if (Answer(answer) == Answer::taken) {
    op.taken(fx);
    fx.server.on(op.method, op.path, Reply::json(op.answer).after(300));
  } else if (Answer(answer) == Answer::refused) {
    fx.server.on(op.method, op.path, Reply::json(Json{{"message", "Market is closed"}}, 400).after(300));
  } else {
    fx.server.on(op.method, op.path, Reply::dropConnection());
  }
  ForexTrading trading(fx.service, fx.session.get());
  QCoro::Task<ForexTradeResult> running = op.run(trading);
  if (Answer(answer) != Answer::unreachable) {
    QVERIFY(fx.server.waitForRequests(1, 5000, op.path));
    QCOMPARE(op.shown(fx.s()), op.shownBeforeAnswer);  // while the request runs
  }
  const ForexTradeResult result = test::await(std::move(running));
  // (An unreachable host may be tried once more on the fallback address.)
  if (Answer(answer) != Answer::unreachable) QCOMPARE(fx.server.countTo(op.path), 1);

  switch (Answer(answer)) {
    case Answer::taken:
      QVERIFY(result.ok());
      if (!op.answer.empty()) QVERIFY(!result.message.isEmpty());  // the backend's own text
      QVERIFY(op.shown(fx.s()));
      break;
    case Answer::refused:
      QVERIFY(result.failed());
      // The backend's reason reaches the screen (a bulk close says to try again).
      if (!severalClose)
        QVERIFY2(result.message.contains(QStringLiteral("Market is closed")), qPrintable(result.message));
      QVERIFY(!result.message.isEmpty());
      QVERIFY(test::waitUntil([&] { return !op.shown(fx.s()); }));  // rolled back where it was shown
      break;
    case Answer::unreachable:
      // No answer is not a refusal: the backend may have done it, and the session checks.
      // (A bulk close that closed nothing says to try again.)
      QVERIFY(severalClose ? result.failed() : result.checking());
      if (!severalClose) QVERIFY2(result.message.startsWith(u"No answer from the server"), qPrintable(result.message));
      QVERIFY(!result.message.isEmpty());
      QVERIFY(test::waitUntil([&] { return !op.shown(fx.s()); }));
      break;
  }
  // The ticket refresh afterwards agrees with what is shown.
  fx.settle(200);
  QCOMPARE(op.shown(fx.s()), Answer(answer) == Answer::taken);
}

void ForexTradingTest::secondCallWhileRunningSendsNothing_data() {
  QTest::addColumn<int>("operation");
  const auto all = operationTable();
  for (int i = 0; i < all.size(); ++i) QTest::addRow("%s", all[i].first) << i;
}

void ForexTradingTest::secondCallWhileRunningSendsNothing() {
  QFETCH(int, operation);
  const Operation op = operationTable()[operation].second;
  ForexSessionHarness fx;
  fx.startTerminal();
  op.taken(fx);
  fx.server.on(op.method, op.path, Reply::json(op.answer).after(300));
  ForexTrading trading(fx.service, fx.session.get());
  QCoro::Task<ForexTradeResult> first = op.run(trading);
  QVERIFY(fx.server.waitForRequests(1, 5000, op.path));
  const ForexTradeResult second = test::await(op.run(trading));
  QCOMPARE(second.outcome, ForexTradeOutcome::skipped);
  QVERIFY(test::await(std::move(first)).ok());
  QCOMPARE(fx.server.countTo(op.path), 1);
  // Once it ended, the same operation may be sent again.
  fx.server.on(op.method, op.path, Reply::json(op.answer));
  QVERIFY(test::await(op.run(trading)).outcome != ForexTradeOutcome::skipped);
  QCOMPARE(fx.server.countTo(op.path), 2);
}

void ForexTradingTest::tradeAnsweredAccountNotFoundMarksTheAccount_data() {
  QTest::addColumn<int>("operation");
  const auto all = operationTable();
  for (int i = 0; i < all.size(); ++i) QTest::addRow("%s", all[i].first) << i;
}

void ForexTradingTest::tradeAnsweredAccountNotFoundMarksTheAccount() {
  // The backend lost sight of the account between two reads: the trade action is
  // the first to hear it.
  QFETCH(int, operation);
  const Operation op = operationTable()[operation].second;
  ForexSessionHarness fx;
  fx.startTerminal();
  fx.server.on(op.method, op.path, ForexSessionHarness::accountNotFound());
  fx.unknownAccounts.insert(test::kLiveId);

  ForexTradeResult result = test::await(op.run(fx.s().trading()));
  QVERIFY(result.failed());
  QCOMPARE(result.message, ForexSession::kAccountNotFoundText);
  QVERIFY(fx.s().accountStanding() == ForexAccountStanding::notFound);
  QCOMPARE(fx.s().activeAccount()->id, test::kLiveId);
  QCOMPARE(fx.server.countTo(op.path), 1);

  // Pressed again 4.7 s later: refused on the spot, nothing sent.
  fx.clock.advance(4'700);
  QVERIFY(test::waitUntil([&] { return fx.client->requestsInFlight() == 0; }));
  fx.settle();
  result = test::await(op.run(fx.s().trading()));
  QVERIFY(result.failed());
  QCOMPARE(result.message, ForexSession::kAccountNotFoundText);
  fx.settle(150);
  QCOMPARE(fx.server.countTo(op.path), 1);
  QCOMPARE(fx.s().activeAccount()->id, test::kLiveId);
}

void ForexTradingTest::lateNotFoundMarksOnlyItsOwnAccount_data() {
  QTest::addColumn<int>("operation");
  const auto all = operationTable();
  for (int i = 0; i < all.size(); ++i) QTest::addRow("%s", all[i].first) << i;
}

void ForexTradingTest::lateNotFoundMarksOnlyItsOwnAccount() {
  // An action on LIVE is answered "Account not found" after the trader switched to
  // DEMO: the answer says nothing of DEMO, which goes on trading.
  QFETCH(int, operation);
  const Operation op = operationTable()[operation].second;
  ForexSessionHarness fx;
  fx.startTerminal();
  fx.server.on(op.method, op.path, ForexSessionHarness::accountNotFound().after(400));
  QCoro::Task<ForexTradeResult> running = op.run(fx.s().trading());
  QVERIFY(fx.server.waitForRequests(1, 5000, op.path));
  fx.s().selectAccountById(test::kDemoId);
  QVERIFY(test::waitUntil([&] { return fx.s().ticketsLoaded(); }));

  const ForexTradeResult result = test::await(std::move(running));
  QVERIFY(result.failed());
  QCOMPARE(result.message, ForexSession::kAccountNotFoundText);
  QVERIFY(test::waitUntil([&] { return fx.client->requestsInFlight() == 0; }));
  fx.settle();
  QCOMPARE(fx.s().activeAccount()->id, test::kDemoId);
  QVERIFY(fx.s().accountStanding() == ForexAccountStanding::usual);
  QVERIFY(!fx.s().accountStandingText());

  // An order on DEMO goes out and is taken.
  fx.server.on("POST", kOrderPath,
               Reply::json(Json{{"data", {{"positionId", "d-new"}, {"entryPrice", 1.0863}, {"message", "Filled"}}}}));
  const int sent = fx.server.countTo(kOrderPath);
  ForexEntryIntent demoOrder = marketBuy();
  demoOrder.accountId = test::kDemoId;
  const ForexTradeResult placed = test::await(fx.s().trading().placeOrder(demoOrder, ForexShowRule::onSuccess));
  QVERIFY2(placed.ok(), qPrintable(placed.message));
  QCOMPARE(fx.server.countTo(kOrderPath), sent + 1);

  // The answer marked LIVE. Chosen again while its reads fail for other reasons,
  // nothing is traded on it until one of them succeeds.
  bool liveReadsFail = true;
  fx.server.on("GET", test::kPositionsPath, [&](const backend::RecordedRequest& r) {
    const QString id = r.query.queryItemValue("accountId");
    if (liveReadsFail && id == test::kLiveId) return Reply::json(Json{{"message", "Service unavailable"}}, 503);
    return Reply::json(Json{{"data", fx.positionsByAccount.value(id, Json::array())}});
  });
  fx.s().selectAccountById(test::kLiveId);
  QVERIFY(test::waitUntil([&] { return fx.client->requestsInFlight() == 0; }));
  fx.settle();
  QVERIFY(fx.s().accountStanding() == ForexAccountStanding::notFound);
  const ForexTradeResult refused = test::await(fx.s().trading().placeOrder(marketBuy(), ForexShowRule::onSuccess));
  QCOMPARE(refused.message, ForexSession::kAccountNotFoundText);
  QCOMPARE(fx.server.countTo(kOrderPath), sent + 1);
  liveReadsFail = false;
  test::await(fx.s().refreshTickets());
  QVERIFY(fx.s().accountStanding() == ForexAccountStanding::usual);
  QVERIFY2(test::await(fx.s().trading().placeOrder(marketBuy(), ForexShowRule::onSuccess)).ok(),
           "LIVE trades again once its read succeeded");
}

void ForexTradingTest::refusedOrderShownBeforeItsAnswerLeavesNoRow_data() {
  QTest::addColumn<int>("status");
  QTest::addColumn<QString>("message");
  QTest::addColumn<bool>("refused");  // else the outcome is unknown until a read
  QTest::newRow("400") << 400 << "Market is closed" << true;
  QTest::newRow("404 account not found") << 404 << "Account not found" << true;
  QTest::newRow("409") << 409 << "Duplicate order" << true;
  QTest::newRow("422") << 422 << "Lot size too small" << true;
  QTest::newRow("500") << 500 << "Internal server error" << false;
  QTest::newRow("502") << 502 << "Bad gateway" << false;
}

void ForexTradingTest::refusedOrderShownBeforeItsAnswerLeavesNoRow() {
  // The one-click bar shows the order's row before the answer. Meanwhile the
  // account's reads fail, so no read drops the row on its behalf.
  QFETCH(int, status);
  QFETCH(QString, message);
  QFETCH(bool, refused);
  ForexSessionHarness fx;
  fx.startTerminal();
  if (status == 404) {
    fx.unknownAccounts.insert(test::kLiveId);
  } else {
    fx.server.on("GET", test::kPositionsPath, Reply::json(Json{{"message", "Service unavailable"}}, 503));
  }
  fx.server.on("POST", kOrderPath, Reply::json(Json{{"message", json::toStd(message)}}, status).after(300));
  const auto temporary = [&] {
    const QList<ForexPosition>& held = fx.s().openPositions();
    return std::any_of(held.cbegin(), held.cend(), [](const ForexPosition& p) { return p.id.startsWith(u"opt-pos-"); });
  };
  const QStringList before = test::idsOf(fx.s().openPositions());

  QCoro::Task<ForexTradeResult> placing = fx.s().trading().placeOrder(marketBuy(), ForexShowRule::beforeAnswer);
  QVERIFY(fx.server.waitForRequests(1, 5000, kOrderPath));
  QVERIFY(temporary());  // shown while under way
  const ForexTradeResult result = test::await(std::move(placing));
  QVERIFY(result.failed());
  QVERIFY2(result.message.contains(refused && status == 404 ? QStringLiteral("cannot find") : message),
           qPrintable(result.message));
  // What the screens show the moment the answer is in.
  QCOMPARE(temporary(), !refused);

  for (int i = 0; i < 3; ++i) fx.clock.advance(ForexSession::kTicketTimerMs);
  QVERIFY(test::waitUntil([&] { return fx.client->requestsInFlight() == 0; }));
  fx.settle();
  QCOMPARE(temporary(), !refused);
  fx.s().flushCacheWrites();
  const QString cached = fx.prefs->getString(ForexSession::kCachedPositionsKey).value_or(QString());
  QVERIFY(!cached.contains(u"opt-pos-"));  // never kept for the next start
  if (refused) {
    QCOMPARE(test::idsOf(fx.s().openPositions()), before);
    return;
  }
  // Once a read succeeds, it settles what the backend holds: no such order.
  fx.server.on("GET", test::kPositionsPath, [&](const backend::RecordedRequest&) {
    return Reply::json(Json{{"data", test::terminalPositions()}});
  });
  fx.clock.advance(ForexSession::kTicketTimerMs);
  QVERIFY(test::waitUntil([&] { return !temporary(); }));
  QCOMPARE(test::idsOf(fx.s().openPositions()), before);
}

void ForexTradingTest::operationOutlivesItsCaller() {
  // The screen that asked goes while the close runs: the session still drops the position.
  ForexSessionHarness fx;
  fx.startTerminal();
  Json rest = test::terminalPositions();
  rest.erase(rest.begin());
  fx.positionsByAccount.insert(test::kLiveId, rest);
  fx.server.on("POST", kClosePath, Reply::json(Json{{"data", {{"message", "Closed"}}}}).after(200));
  auto trading = std::make_unique<ForexTrading>(fx.service, fx.session.get());
  QCoro::Task<ForexTradeResult> closing = trading->close(test::kLiveId, QStringLiteral("7f3a91"));
  QVERIFY(fx.server.waitForRequests(1, 5000, kClosePath));
  trading.reset();  // even the write path's owner is gone
  QVERIFY(test::await(std::move(closing)).ok());
  QVERIFY(!heldPosition(fx.s(), QStringLiteral("7f3a91")));
  QCOMPARE(fx.s().openPositions().size(), 1);
}

void ForexTradingTest::refreshAskedBeforeATradeIsDropped() {
  // A slow ticket refresh asked for before a close answers after it with the list
  // from before: the closed position must not come back.
  ForexSessionHarness fx;
  fx.startTerminal();
  fx.server.on("GET", test::kPositionsPath, Reply::json(Json{{"data", test::terminalPositions()}}).after(400));
  const int before = fx.server.countTo(test::kPositionsPath);
  QCoro::Task<void> slow = fx.s().refreshTickets();
  QVERIFY(fx.server.waitForRequests(before + 1, 5000, test::kPositionsPath));
  Json rest = test::terminalPositions();
  rest.erase(rest.begin());
  fx.server.on("GET", test::kPositionsPath, Reply::json(Json{{"data", rest}}));
  fx.server.on("POST", kClosePath, Reply::json(Json{{"data", {{"message", "Closed"}}}}));
  ForexTrading trading(fx.service, fx.session.get());
  QVERIFY(test::await(trading.close(test::kLiveId, QStringLiteral("7f3a91"))).ok());
  QVERIFY(!heldPosition(fx.s(), QStringLiteral("7f3a91")));
  test::await(std::move(slow));
  QVERIFY(!heldPosition(fx.s(), QStringLiteral("7f3a91")));
  // The refresh that follows the close is a new request, not the slow one shared.
  QVERIFY(test::waitUntil([&] { return fx.server.countTo(test::kPositionsPath) >= before + 2; }));
  fx.settle(200);
  QVERIFY(!heldPosition(fx.s(), QStringLiteral("7f3a91")));
  QCOMPARE(fx.s().openPositions().size(), 1);
}

void ForexTradingTest::unansweredOrderIsCheckedNotPlacedTwice_data() {
  QTest::addColumn<int>("rule");
  QTest::addColumn<bool>("refusesSeenKeys");
  for (const auto& [name, rule] :
       {std::pair{"order ticket", ForexShowRule::onSuccess}, std::pair{"one-click bar", ForexShowRule::beforeAnswer}}) {
    QTest::addRow("%s, a seen key answered as at first", name) << int(rule) << false;
    QTest::addRow("%s, a seen key refused as a duplicate", name) << int(rule) << true;
  }
}

void ForexTradingTest::unansweredOrderIsCheckedNotPlacedTwice() {
  // The backend opens the position but answers after the client gave up waiting;
  // it answers a key it has seen with its first answer, as the real one does, or
  // refuses it as a duplicate, as others do.
  QFETCH(int, rule);
  QFETCH(bool, refusesSeenKeys);
  ForexSessionHarness fx;
  fx.startTerminal();
  fx.client->setDefaultTimeouts(5'000, 300);
  QHash<QString, Json> answers;  // by idempotency key
  int opened = 0;
  fx.server.on("POST", kOrderPath, [&](const backend::RecordedRequest& r) {
    const QString key = json::text(json::find(r.json(), "idempotencyKey"));
    if (answers.contains(key)) {
      return refusesSeenKeys ? Reply::json(Json{{"message", "Duplicate request"}}, 409)
                             : Reply::json(answers.value(key));
    }
    ++opened;
    Json positions = test::terminalPositions();
    positions.push_back(test::position("p-new", "EURUSD", "live-1", 1.0863, 0.3));
    fx.positionsByAccount.insert(test::kLiveId, positions);
    answers.insert(key, Json{{"data", {{"positionId", "p-new"}, {"entryPrice", 1.0863}, {"message", "Filled"}}}});
    return Reply::json(answers.value(key)).after(1'500);
  });
  const auto entered = [&] {
    int n = 0;
    for (const ForexPosition& p : fx.s().openPositions()) n += p.symbol == u"EURUSD" && p.lots == 0.3 ? 1 : 0;
    return n;
  };
  ForexTrading trading(fx.service, fx.session.get());
  const int refreshes = fx.server.countTo(test::kPositionsPath);

  const ForexTradeResult first = test::await(trading.placeOrder(marketBuy(), ForexShowRule(rule)));
  QCOMPARE(first.outcome, ForexTradeOutcome::checking);
  QCOMPARE(first.message, ForexTrading::kCheckingText);
  // Checked at once: fresh tickets show the position the backend did open.
  QVERIFY(fx.server.waitForRequests(refreshes + 1, 5000, test::kPositionsPath));
  QVERIFY(test::waitUntil([&] { return heldPosition(fx.s(), QStringLiteral("p-new")) && entered() == 1; }));

  // Pressed again: the same key, the first answer replayed, still one position. A
  // refusal of the key says nothing of the order it was first sent with: the book,
  // read after it, shows the position the first send opened.
  const int readsBefore = fx.server.countTo(test::kPositionsPath);
  const ForexTradeResult second = test::await(trading.placeOrder(marketBuy(), ForexShowRule(rule)));
  QVERIFY(second.ok());
  if (refusesSeenKeys) QVERIFY(fx.server.countTo(test::kPositionsPath) > readsBefore);
  QVERIFY(test::waitUntil([&] { return heldPosition(fx.s(), QStringLiteral("p-new")) && entered() == 1; }));
  QCOMPARE(fx.server.countTo(kOrderPath), 2);
  QCOMPARE(opened, 1);
  QCOMPARE(answers.size(), 1);
  fx.settle(200);
  QCOMPARE(entered(), 1);
}

namespace {

// A trade action the backend refuses, as a screen sends it.
struct RefusedAction {
  QByteArray method;
  QString path;
  std::function<QCoro::Task<ForexTradeResult>(ForexTrading&)> run;
};

QList<std::pair<const char*, RefusedAction>> refusedActions() {
  return {
      {"market order from the one-click bar",
       {"POST", kOrderPath, [](ForexTrading& t) { return t.placeOrder(marketBuy(), ForexShowRule::beforeAnswer); }}},
      {"market order from the ticket",
       {"POST", kOrderPath, [](ForexTrading& t) { return t.placeOrder(marketBuy(), ForexShowRule::onSuccess); }}},
      {"levels shown before the answer",
       {"POST", kModifyPath, [](ForexTrading& t) { return t.modifyLevels(newLevels(), ForexShowRule::beforeAnswer); }}},
      {"levels dragged on the chart",
       {"POST", kModifyPath, [](ForexTrading& t) { return t.modifyLevels(newLevels(), ForexShowRule::onSuccess); }}},
      {"close of another position",
       {"POST", kClosePath, [](ForexTrading& t) { return t.close(test::kLiveId, QStringLiteral("7f3a91")); }}},
      {"close of the position the backend closed",
       {"POST", kClosePath, [](ForexTrading& t) { return t.close(test::kLiveId, QStringLiteral("7f3a92")); }}},
      {"cancel of a pending order",
       {"DELETE", kCancelPath, [](ForexTrading& t) { return t.cancelOrder(test::kLiveId, QStringLiteral("9c02")); }}},
  };
}

// What asked for the read that is under way when the action goes out.
enum class ReadUnderWay { none, refresh, orderEvent };

}  // namespace

void ForexTradingTest::refusedActionIsFollowedByARead_data() {
  QTest::addColumn<int>("action");
  QTest::addColumn<int>("status");
  QTest::addColumn<QString>("message");
  QTest::addColumn<int>("readUnderWay");
  const auto all = refusedActions();
  for (int i = 0; i < all.size(); ++i) {
    const bool closesTheClosed = i == 5;
    const int status = closesTheClosed ? 404 : 400;
    const char* message = closesTheClosed ? "Position not found" : "Market is closed";
    QTest::addRow("%s, %d, no read under way", all[i].first, status)
        << i << status << message << int(ReadUnderWay::none);
    QTest::addRow("%s, %d, a read under way", all[i].first, status)
        << i << status << message << int(ReadUnderWay::refresh);
    QTest::addRow("%s, 409, a read asked for by an order event", all[i].first)
        << i << 409 << "Request conflicts with the account's state" << int(ReadUnderWay::orderEvent);
  }
}

void ForexTradingTest::refusedActionIsFollowedByARead() {
  // While the trader acts, the backend closes the gold position at its stop. The
  // refusal changed nothing, but what the book shows may be old by then: it is read
  // again at once, not after the ticket timer (the clock never moves here).
  QFETCH(int, action);
  QFETCH(int, status);
  QFETCH(QString, message);
  QFETCH(int, readUnderWay);
  const RefusedAction act = refusedActions()[action].second;
  ForexSessionHarness fx;
  fx.startTerminal();
  fx.server.on("GET", test::kPositionsPath, [&](const backend::RecordedRequest& r) {
    const Json held = fx.positionsByAccount.value(r.query.queryItemValue("accountId"), Json::array());
    return Reply::json(Json{{"data", held}}).after(300);
  });
  const int reads = fx.server.countTo(test::kPositionsPath);
  if (ReadUnderWay(readUnderWay) == ReadUnderWay::refresh) {
    runDetached(fx.s().refreshTickets());
  } else if (ReadUnderWay(readUnderWay) == ReadUnderWay::orderEvent) {
    QVERIFY(fx.pushEvent(Json{{"type", "order_update"}}));
    fx.clock.advance(ForexSession::kOrderEventRefreshDelayMs);
  }
  if (ReadUnderWay(readUnderWay) != ReadUnderWay::none) {
    QVERIFY(fx.server.waitForRequests(reads + 1, 5000, test::kPositionsPath));
  }
  Json rest = test::terminalPositions();
  rest.erase(rest.begin() + 1);
  fx.positionsByAccount.insert(test::kLiveId, rest);
  fx.server.on(act.method, act.path, Reply::json(Json{{"message", json::toStd(message)}}, status).after(100));

  const ForexTradeResult result = test::await(act.run(fx.s().trading()));
  QVERIFY(result.failed());
  QVERIFY2(result.message.contains(message), qPrintable(result.message));
  QVERIFY2(test::waitUntil([&] { return !heldPosition(fx.s(), QStringLiteral("7f3a92")); }, 3000),
           "the position the backend closed is still shown after the refusal");
  QVERIFY(test::waitUntil([&] { return fx.client->requestsInFlight() == 0; }));
  fx.settle();
  QCOMPARE(test::idsOf(fx.s().openPositions()), QStringList({"7f3a91"}));
  QVERIFY(!hasNewLevels(fx.s()));
  QVERIFY(holdsOrder(fx.s(), QStringLiteral("9c02")));
}

void ForexTradingTest::resendRefusedOnTheFallbackHostIsChecked_data() {
  QTest::addColumn<int>("rule");
  QTest::newRow("order ticket") << int(ForexShowRule::onSuccess);
  QTest::newRow("one-click bar") << int(ForexShowRule::beforeAnswer);
}

void ForexTradingTest::resendRefusedOnTheFallbackHostIsChecked() {
  // The main host opens the position but its answer comes after the client gave up;
  // the order goes again, with its key, to the fallback host, which keeps the same
  // books and refuses a key it has seen.
  QFETCH(int, rule);
  ForexSessionHarness fx;
  fx.startTerminal();
  backend::LoopbackBackend fallback;
  QVERIFY(fallback.start());
  QStringList keys;  // of the orders either host received
  int opened = 0;
  fx.server.on("POST", kOrderPath, [&](const backend::RecordedRequest& r) {
    keys.append(json::text(json::find(r.json(), "idempotencyKey")));
    ++opened;
    Json positions = test::terminalPositions();
    positions.push_back(test::position("p-new", "EURUSD", "live-1", 1.0863, 0.3));
    fx.positionsByAccount.insert(test::kLiveId, positions);
    return Reply::json(Json{{"data", {{"positionId", "p-new"}, {"entryPrice", 1.0863}}}}).after(1'500);
  });
  fallback.on("POST", kOrderPath, [&](const backend::RecordedRequest& r) {
    const QString key = json::text(json::find(r.json(), "idempotencyKey"));
    const bool seen = keys.contains(key);
    keys.append(key);
    return seen ? Reply::json(Json{{"message", "Duplicate request"}}, 409)
                : Reply::json(Json{{"message", "Unexpected new order"}}, 500);
  });
  for (const QString& path : {test::kPositionsPath, test::kOrdersPath}) {
    fallback.on("GET", path, [&fx, path](const backend::RecordedRequest& r) {
      const auto& books = path == test::kPositionsPath ? fx.positionsByAccount : fx.ordersByAccount;
      return Reply::json(Json{{"data", books.value(r.query.queryItemValue("accountId"), Json::array())}});
    });
  }
  fallback.setFallback([](const backend::RecordedRequest&) { return Reply::json(Json{{"data", Json::array()}}); });
  AppConfig::resetForTesting();
  AppConfig::initialize(test::writeTempConfig(Json{{"baseUrl", json::toStd(fx.server.baseUrl())},
                                                   {"fallbackBaseUrl", json::toStd(fallback.baseUrl())},
                                                   {"wsBaseUrl", json::toStd(fx.server.wsBaseUrl())}}));
  fx.client->setDefaultTimeouts(5'000, 300);
  const auto entered = [&] {
    int n = 0;
    for (const ForexPosition& p : fx.s().openPositions()) n += p.symbol == u"EURUSD" && p.lots == 0.3 ? 1 : 0;
    return n;
  };

  const ForexTradeResult first = test::await(fx.s().trading().placeOrder(marketBuy(), ForexShowRule(rule)));
  QVERIFY(fx.client->failedOver());
  QCOMPARE(fallback.countTo(kOrderPath), 1);
  QCOMPARE(first.outcome, ForexTradeOutcome::checking);
  QCOMPARE(first.message, ForexTrading::kCheckingText);
  // Read at once from the fallback host: the position the main host opened shows.
  QVERIFY(fallback.waitForRequests(1, 5000, test::kPositionsPath));
  QVERIFY(test::waitUntil([&] { return heldPosition(fx.s(), QStringLiteral("p-new")) && entered() == 1; }));

  // Pressed again: the same order with the same key, refused again; the book read
  // after that refusal shows the position the first send opened, still one.
  const ForexTradeResult second = test::await(fx.s().trading().placeOrder(marketBuy(), ForexShowRule(rule)));
  QVERIFY(second.ok());
  QCOMPARE(second.position ? second.position->id : QString(), QStringLiteral("p-new"));
  QCOMPARE(fallback.countTo(kOrderPath), 2);
  QCOMPARE(keys.size(), 3);
  QCOMPARE(keys.at(2), keys.at(0));
  QCOMPARE(opened, 1);
  QVERIFY(test::waitUntil([&] { return fx.client->requestsInFlight() == 0; }));
  fx.settle(200);
  QCOMPARE(entered(), 1);
}

void ForexTradingTest::temporaryRowIsNotKeptAcrossARestart_data() {
  QTest::addColumn<int>("status");  // 0: no answer
  QTest::newRow("500") << 500;
  QTest::newRow("502") << 502;
  QTest::newRow("no answer") << 0;
}

void ForexTradingTest::temporaryRowIsNotKeptAcrossARestart() {
  // During an outage a one-click order gets no verdict: its row stays until a read
  // settles it, but it is not written for the next start, which would show it as
  // a position the server never answered for. A filled one is.
  QFETCH(int, status);
  ForexSessionHarness fx;
  fx.startTerminal();
  fx.server.on("GET", test::kPositionsPath, Reply::json(Json{{"message", "Service unavailable"}}, 503));
  fx.server.on("POST", kOrderPath,
               status ? Reply::json(Json{{"message", "Server error"}}, status) : Reply::dropConnection());
  const auto temporary = [&] {
    const QList<ForexPosition>& held = fx.s().openPositions();
    return std::any_of(held.cbegin(), held.cend(), [](const ForexPosition& p) { return p.id.startsWith(u"opt-pos-"); });
  };
  const ForexTradeResult unsettled = test::await(fx.s().trading().placeOrder(marketBuy(), ForexShowRule::beforeAnswer));
  QVERIFY(!unsettled.ok());
  fx.clock.advance(5);  // a temporary id is made of the time
  fx.server.on("POST", kOrderPath, Reply::json(Json{{"data", {{"positionId", "p-new"}, {"entryPrice", 1.0863}}}}));
  ForexEntryIntent sell = marketBuy();
  sell.side = QStringLiteral("SELL");
  sell.lots = 0.2;
  QVERIFY(test::await(fx.s().trading().placeOrder(sell, ForexShowRule::beforeAnswer)).ok());
  QVERIFY(test::waitUntil([&] { return fx.client->requestsInFlight() == 0; }));
  fx.settle();
  QVERIFY(temporary());  // no read has settled it
  QVERIFY(heldPosition(fx.s(), QStringLiteral("p-new")));

  // Closed and started again while the reads still fail.
  fx.restart();
  QVERIFY(!fx.prefs->getString(ForexSession::kCachedPositionsKey).value_or(QString()).contains(u"opt-pos-"));
  test::await(fx.s().initialize());
  QCOMPARE(test::idsOf(fx.s().openPositions()), QStringList({"7f3a91", "7f3a92", "p-new"}));
  QVERIFY(test::waitUntil([&] { return fx.client->requestsInFlight() == 0; }));
  fx.settle();
  QVERIFY(!temporary());
}

void ForexTradingTest::nothingIsSentForAnAccountTheServerCannotFind_data() {
  QTest::addColumn<int>("operation");
  const auto all = operationTable();
  for (int i = 0; i < all.size(); ++i) QTest::addRow("%s", all[i].first) << i;
}

void ForexTradingTest::nothingIsSentForAnAccountTheServerCannotFind() {
  QFETCH(int, operation);
  const Operation op = operationTable()[operation].second;
  ForexSessionHarness fx;
  fx.startTerminal();
  op.taken(fx);
  fx.server.on(op.method, op.path, Reply::json(op.answer));
  QVERIFY(test::waitUntil([&] { return fx.client->requestsInFlight() == 0; }));
  fx.settle();
  // The last read of the account answered "not found" (the accounts still list it).
  fx.unknownAccounts.insert(test::kLiveId);
  fx.clock.advance(ForexSession::kTicketTimerMs);
  QVERIFY(test::waitUntil([&] { return fx.s().accountStanding() == ForexAccountStanding::notFound; }));

  const ForexTradeResult result = test::await(op.run(fx.s().trading()));
  QVERIFY(result.failed());
  QCOMPARE(result.message, ForexSession::kAccountNotFoundText);
  QVERIFY(!op.shown(fx.s()));  // nothing shown before an answer either
  fx.settle(150);
  QCOMPARE(fx.server.countTo(op.path), 0);
}

namespace {

// How a backend answers a trade action whose key it has seen.
enum class SeenKey {
  replayed,  // with its first answer, as the project's own backends do
  refused,   // 409 "Duplicate request", as others do
};

backend::LoopbackBackend::Handler keyedRoute(SeenKey seen, backend::LoopbackBackend::Handler take) {
  return seen == SeenKey::replayed ? backend::idempotentRoute(std::move(take))
                                   : backend::keyRefusingRoute(std::move(take));
}

QString keyOf(const backend::RecordedRequest& r) {
  return backend::idempotencyKeyOf(r);
}

}  // namespace

void ForexTradingTest::changedLevelsAfterNoAnswerGoOutAsTheirOwn_data() {
  QTest::addColumn<int>("rule");
  QTest::addColumn<int>("seenKey");
  for (const auto& [name, rule] :
       {std::pair{"trade book", ForexShowRule::beforeAnswer}, std::pair{"chart drag", ForexShowRule::onSuccess}}) {
    QTest::addRow("%s, a seen key answered as at first", name) << int(rule) << int(SeenKey::replayed);
    QTest::addRow("%s, a seen key refused as a duplicate", name) << int(rule) << int(SeenKey::refused);
  }
}

void ForexTradingTest::changedLevelsAfterNoAnswerGoOutAsTheirOwn() {
  // The gold position's stop-loss is set to 2050: the backend applies it, but its
  // answer comes after the client gave up waiting. The trader then sets 2060.
  QFETCH(int, rule);
  QFETCH(int, seenKey);
  ForexSessionHarness fx;
  fx.startTerminal();
  fx.client->setDefaultTimeouts(5'000, 300);
  const QString gold = QStringLiteral("7f3a92");
  int taken = 0;
  fx.server.on("POST", kModifyPath, keyedRoute(SeenKey(seenKey), [&](const backend::RecordedRequest& r) {
                 const Json body = r.json();
                 Json positions = fx.positionsByAccount.value(test::kLiveId);
                 positions[1]["stopLossPrice"] = body["stopLossPrice"];
                 positions[1]["takeProfitPrice"] = body["takeProfitPrice"];
                 fx.positionsByAccount.insert(test::kLiveId, positions);
                 return Reply::json(Json{{"message", "Levels updated"}}).after(++taken == 1 ? 1'500 : 0);
               }));
  const auto stopLoss = [&] {
    const ForexPosition* p = heldPosition(fx.s(), gold);
    return p ? p->stopLossPrice : std::nullopt;
  };
  const auto levels = [&](double newStopLoss) {
    return ForexLevelsIntent{.accountId = test::kLiveId,
                             .positionId = gold,
                             .stopLoss = newStopLoss,
                             .takeProfit = std::nullopt,
                             .formerStopLoss = stopLoss(),
                             .formerTakeProfit = std::nullopt};
  };

  const ForexTradeResult first = test::await(fx.s().trading().modifyLevels(levels(2050), ForexShowRule(rule)));
  QCOMPARE(first.outcome, ForexTradeOutcome::checking);
  QVERIFY(test::waitUntil([&] { return stopLoss() == 2050.0; }));  // the read shows what the backend did

  fx.clock.advance(30'000);
  const ForexTradeResult second = test::await(fx.s().trading().modifyLevels(levels(2060), ForexShowRule(rule)));
  QCOMPARE(second.outcome, ForexTradeOutcome::done);
  QCOMPARE(second.message, QStringLiteral("Levels updated"));
  QVERIFY(test::waitUntil([&] { return fx.client->requestsInFlight() == 0; }));
  fx.settle();
  QCOMPARE(stopLoss(), std::optional<double>(2060));
  const QList<backend::RecordedRequest> sent = fx.server.requestsTo(kModifyPath);
  QCOMPARE(sent.size(), 2);
  QVERIFY(keyOf(sent[1]) != keyOf(sent[0]));
  QCOMPARE(taken, 2);
}

void ForexTradingTest::closeOfAnotherVolumeAfterNoAnswerIsANewRequest() {
  // A close of the EURUSD position (0.1 lots) is refused, but the refusal comes after
  // the client gave up waiting. Half of the position is closed elsewhere meanwhile:
  // pressing close now closes 0.05 lots, another action than the first.
  ForexSessionHarness fx;
  fx.startTerminal();
  fx.client->setDefaultTimeouts(5'000, 300);
  const QString id = QStringLiteral("7f3a91");
  int taken = 0;
  fx.server.on("POST", kClosePath, backend::idempotentRoute([&](const backend::RecordedRequest&) {
                 if (++taken == 1) return Reply::json(Json{{"message", "Market is closed"}}, 400).after(1'500);
                 Json rest = test::terminalPositions();
                 rest.erase(rest.begin());
                 fx.positionsByAccount.insert(test::kLiveId, rest);
                 return Reply::json(Json{{"data", {{"message", "Closed"}}}});
               }));
  const ForexTradeResult first = test::await(fx.s().trading().close(test::kLiveId, id));
  QCOMPARE(first.outcome, ForexTradeOutcome::checking);
  Json halved = test::terminalPositions();
  halved[0]["lots"] = 0.05;
  fx.positionsByAccount.insert(test::kLiveId, halved);
  fx.clock.advance(ForexSession::kTicketTimerMs);
  QVERIFY(test::waitUntil([&] { return heldPosition(fx.s(), id) && heldPosition(fx.s(), id)->lots == 0.05; }));

  const ForexTradeResult second = test::await(fx.s().trading().close(test::kLiveId, id));
  QCOMPARE(second.outcome, ForexTradeOutcome::done);
  QCOMPARE(second.message, QStringLiteral("Closed"));
  QVERIFY(!heldPosition(fx.s(), id));
  const QList<backend::RecordedRequest> sent = fx.server.requestsTo(kClosePath);
  QCOMPARE(sent.size(), 2);
  QVERIFY(keyOf(sent[1]) != keyOf(sent[0]));
}

void ForexTradingTest::refusedResendIsToldByARead_data() {
  QTest::addColumn<int>("operation");
  QTest::addColumn<bool>("taken");
  QTest::addColumn<int>("seenKey");
  const auto all = operationTable();
  for (int i = 0; i < all.size(); ++i) {
    if (all[i].second.path == kBulkClosePath) continue;  // it says to try again, whatever the backend did
    for (const bool taken : {false, true}) {
      const char* late = taken ? "taken" : "refused";
      QTest::addRow("%s, %s late, a seen key answered as at first", all[i].first, late)
          << i << taken << int(SeenKey::replayed);
      QTest::addRow("%s, %s late, a seen key refused as a duplicate", all[i].first, late)
          << i << taken << int(SeenKey::refused);
    }
  }
}

void ForexTradingTest::refusedResendIsToldByARead() {
  // The backend takes the action, or refuses it ("Not enough money"), but its answer
  // comes after the client gave up waiting. The trader presses again 30 s later: the
  // same action with the same key. A backend that refuses a key it has seen says
  // nothing of the first send; the book, read after that refusal, does.
  QFETCH(int, operation);
  QFETCH(bool, taken);
  QFETCH(int, seenKey);
  const Operation op = operationTable()[operation].second;
  ForexSessionHarness fx;
  fx.startTerminal();
  fx.client->setDefaultTimeouts(5'000, 300);
  int answered = 0;  // requests with a key the backend had not seen
  fx.server.on(op.method, op.path, keyedRoute(SeenKey(seenKey), [&](const backend::RecordedRequest&) {
                 const int delayMs = ++answered == 1 ? 1'500 : 0;
                 if (!taken) return Reply::json(Json{{"message", "Not enough money"}}, 400).after(delayMs);
                 op.taken(fx);
                 return Reply::json(op.answer).after(delayMs);
               }));
  const auto settled = [&] {
    QVERIFY(test::waitUntil([&] { return fx.client->requestsInFlight() == 0; }));
    fx.settle();
  };

  const ForexTradeResult first = test::await(op.run(fx.s().trading()));
  QCOMPARE(first.outcome, ForexTradeOutcome::checking);
  settled();
  QCOMPARE(op.shown(fx.s()), taken);  // the read after the time-out

  fx.clock.advance(30'000);
  const ForexTradeResult second = test::await(op.run(fx.s().trading()));
  QList<backend::RecordedRequest> sent = fx.server.requestsTo(op.path);
  QCOMPARE(sent.size(), 2);
  QCOMPARE(keyOf(sent[1]), keyOf(sent[0]));  // a retry of the same action
  if (taken) {
    QCOMPARE(second.outcome, ForexTradeOutcome::done);
    settled();
    QVERIFY(op.shown(fx.s()));
    QCOMPARE(answered, 1);
    return;
  }
  QCOMPARE(second.outcome, ForexTradeOutcome::failed);
  const QString words =
      SeenKey(seenKey) == SeenKey::replayed ? QStringLiteral("Not enough money") : QStringLiteral("Duplicate request");
  QVERIFY2(second.message.contains(words), qPrintable(second.message));
  settled();
  QVERIFY(!op.shown(fx.s()));

  // The key ended with the verdict: the next press is a new request, told by its own answer.
  fx.clock.advance(30'000);
  const ForexTradeResult third = test::await(op.run(fx.s().trading()));
  QCOMPARE(third.outcome, ForexTradeOutcome::failed);
  QVERIFY2(third.message.contains(u"Not enough money"), qPrintable(third.message));
  sent = fx.server.requestsTo(op.path);
  QCOMPARE(sent.size(), 3);
  QVERIFY(keyOf(sent[2]) != keyOf(sent[0]));
  QCOMPARE(answered, 2);
  settled();
  QVERIFY(!op.shown(fx.s()));
}

void ForexTradingTest::pressReusingAHeldKeyAddsNoSecondRow_data() {
  QTest::addColumn<int>("seenKey");
  QTest::newRow("a seen key refused as a duplicate") << int(SeenKey::refused);
  QTest::newRow("a seen key answered as at first") << int(SeenKey::replayed);
}

void ForexTradingTest::pressReusingAHeldKeyAddsNoSecondRow() {
  // The first one-click press times out; the backend opened the position and the
  // read after shows it. Then the account's reads fail, and the trader presses the
  // same order again: a retry of the first, which its row already stands for.
  QFETCH(int, seenKey);
  ForexSessionHarness fx;
  fx.startTerminal();
  fx.client->setDefaultTimeouts(5'000, 300);
  int opened = 0;
  fx.server.on("POST", kOrderPath, keyedRoute(SeenKey(seenKey), [&](const backend::RecordedRequest&) {
                 ++opened;
                 Json positions = test::terminalPositions();
                 positions.push_back(test::position("p-new", "EURUSD", "live-1", 1.0863, 0.3));
                 fx.positionsByAccount.insert(test::kLiveId, positions);
                 return Reply::json(Json{{"data", {{"positionId", "p-new"}, {"entryPrice", 1.0863}}}}).after(1'500);
               }));
  const auto rowsOfTheOrder = [&] {
    int n = 0;
    for (const ForexPosition& p : fx.s().openPositions()) n += p.symbol == u"EURUSD" && p.lots == 0.3 ? 1 : 0;
    return n;
  };
  const ForexTradeResult first = test::await(fx.s().trading().placeOrder(marketBuy(), ForexShowRule::beforeAnswer));
  QCOMPARE(first.outcome, ForexTradeOutcome::checking);
  QVERIFY(test::waitUntil([&] { return heldPosition(fx.s(), QStringLiteral("p-new")) && rowsOfTheOrder() == 1; }));

  fx.server.on("GET", test::kPositionsPath, Reply::json(Json{{"message", "Service unavailable"}}, 503));
  fx.clock.advance(30'000);
  QCoro::Task<ForexTradeResult> pressed = fx.s().trading().placeOrder(marketBuy(), ForexShowRule::beforeAnswer);
  QCOMPARE(rowsOfTheOrder(), 1);  // while the retry is under way
  const ForexTradeResult second = test::await(std::move(pressed));
  // Refused as a duplicate and not told by a read (they fail): still being checked.
  QCOMPARE(second.outcome,
           SeenKey(seenKey) == SeenKey::refused ? ForexTradeOutcome::checking : ForexTradeOutcome::done);
  QCOMPARE(rowsOfTheOrder(), 1);
  for (int i = 0; i < 3; ++i) {
    fx.clock.advance(ForexSession::kTicketTimerMs);
    QVERIFY(test::waitUntil([&] { return fx.client->requestsInFlight() == 0; }));
    fx.settle();
    QCOMPARE(rowsOfTheOrder(), 1);
  }
  QVERIFY(heldPosition(fx.s(), QStringLiteral("p-new")));
  QCOMPARE(fx.server.countTo(kOrderPath), 2);
  QCOMPARE(opened, 1);
}
