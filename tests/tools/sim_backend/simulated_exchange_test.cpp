/*
 * Checks the simulated exchange by direct calls: prices, candles, orders, positions, funding and
 * gateway deposits. Apart from the price replay, each test builds its own Desk, so no balance,
 * position or idempotency key carries over. A request goes in as JSON or plain arguments, and the
 * SimAnswer that comes back is checked for its status, its body and the frames it would push to
 * subscribers. Time moves only when a test advances the manual clock; advancePrices() or
 * settleDueDeposits() must follow before the exchange acts on the new time.
 */
#include "tools/sim_backend/simulated_exchange_test.h"

#include <QTest>
#include <cmath>

#include "simulated_exchange.h"

using namespace qv;
using namespace qv::backend;

namespace {

const QString kUser = QStringLiteral("usr-1");

// One user with a funded live and demo account on an exchange with a fixed seed, so a failing run
// can be repeated exactly. The clock must stay declared above the exchange: members are built in
// declaration order, and the exchange is constructed from the clock.
struct Desk {
  ManualClock clock;
  SimulatedExchange exchange{clock, 42};
  QString live;
  QString demo;

  Desk() {
    // The live account starts with 5000 and the demo account with 10000; the balances expected in
    // the tests below are computed from these amounts. The list returns the live account first,
    // which the two index reads rely on.
    exchange.openAccounts(kUser, 5000, 10000);
    const Json accounts = exchange.accountList(kUser);
    live = json::text(&accounts[0]["id"]);
    demo = json::text(&accounts[1]["id"]);
  }

  // Builds a body that is valid as a market order. Tests for pending orders pass another type and
  // add "price" themselves, and the refusal test overwrites single fields.
  Json order(const QString& account, const char* symbol, const char* side, double lots, const char* type = "MARKET") {
    return Json{
        {"accountId", json::toStd(account)}, {"symbol", symbol}, {"side", side}, {"lots", lots}, {"type", type}};
  }
  // Keeps the order of the pushes, so comparing the result with a list also checks the sequence in
  // which the frames would go out.
  QStringList pushTypes(const SimAnswer& answer) {
    QStringList types;
    for (const auto& push : answer.pushes) types.append(json::text(json::find(push.frame, "type")));
    return types;
  }
  // Steps a minute at a time until `done` holds (at most a simulated week).
  std::vector<SimPush> walkUntil(const std::function<bool()>& done) {
    std::vector<SimPush> all;
    // The condition is tested before each step, so one that already holds moves no time. After 7 *
    // 24 * 60 = 10080 steps the walk gives up without failing, which is why callers check the
    // condition again afterwards.
    for (int i = 0; i < 7 * 24 * 60 && !done(); ++i) {
      clock.advance(60'000);
      for (auto& push : exchange.advancePrices()) all.push_back(std::move(push));
    }
    return all;
  }
};

}  // namespace

void SimulatedExchangeTest::pricesReplayFromTheSeed() {
  ManualClock clock;
  SimulatedExchange a(clock, 7);
  SimulatedExchange b(clock, 7);
  SimulatedExchange other(clock, 8);
  QCOMPARE(a.symbols().size(), 26);
  for (const char* symbol : {"EURUSD", "GBPUSD", "USDJPY", "XAUUSD", "BTCUSD", "US30", "NAS100", "US500"}) {
    QVERIFY(a.hasSymbol(symbol));
  }
  // Collected over all 20 steps because two seeds may give the same five-decimal bid at a single
  // step; one difference is enough. The equal seeds, by contrast, must agree at every step.
  bool differs = false;
  for (int i = 0; i < 20; ++i) {
    clock.advance(500);
    a.advancePrices();
    b.advancePrices();
    other.advancePrices();
    QCOMPARE(a.quote("EURUSD").bid, b.quote("EURUSD").bid);
    differs = differs || a.quote("EURUSD").bid != other.quote("EURUSD").bid;
  }
  QVERIFY(differs);
  // Lower case and a slash must still find EURUSD, so the lookup has to normalise the name it is
  // given.
  const SimQuote q = a.quote("eur/usd");
  QVERIFY(q.bid > 1.0 && q.bid < 1.2);
  QVERIFY(q.ask > q.bid);
  QCOMPARE(std::round(q.bid * 1e5) / 1e5, q.bid);  // five decimals
  const Json frame = a.priceFrame("EURUSD");
  QCOMPARE(frame["type"].dump(), Json("price").dump());
  QCOMPARE(frame["bid"].get<double>(), q.bid);
  QCOMPARE(frame["timestamp"].get<qint64>(), clock.nowMs());
  // An unknown symbol is left out without failing the request: three names asked for, two rows
  // returned.
  QVERIFY(a.tickerRows({"EURUSD", "NOPE", "XAUUSD"}).size() == 2);
}

void SimulatedExchangeTest::candlesAreStableAndEndAtTheLivePrice() {
  Desk d;
  d.clock.advance(30'000);
  d.exchange.advancePrices();
  const auto rows = d.exchange.candles("EURUSD", "15m", 400);
  QVERIFY(rows);
  QCOMPARE(rows->size(), 400u);
  const Json& last = rows->back();
  // A row starts with the opening time of its bar in milliseconds, which must be a multiple of 15
  // * 60'000 = 900'000. The bars therefore sit on the quarter hours and do not start at the moment
  // of the call.
  QCOMPARE(last[0].get<qint64>() % (15 * 60'000), 0);
  QVERIFY(last[0].get<qint64>() <= d.clock.nowMs());
  QCOMPARE(last[4].get<double>(), d.exchange.quote("EURUSD").bid);
  for (const Json& row : *rows) {
    // Columns 1 to 4 are open, high, low and close. The high may not lie below either end of the
    // bar and the low may not lie above, and this includes the unfinished last bar, whose close is
    // the live bid.
    QVERIFY(row[2].get<double>() >= std::max(row[1].get<double>(), row[4].get<double>()));
    QVERIFY(row[3].get<double>() <= std::min(row[1].get<double>(), row[4].get<double>()));
  }
  // History does not change between calls, and a range gives the same bars.
  const auto again = d.exchange.candles("EURUSD", "15m", 400);
  QCOMPARE((*again)[10].dump(), Json((*rows)[10]).dump());
  // Both ends of the range are inclusive: rows 10 to 19 give 10 bars, although the limit would
  // allow 400.
  const qint64 from = (*rows)[10][0].get<qint64>();
  const qint64 to = (*rows)[19][0].get<qint64>();
  const auto ranged = d.exchange.candles("EURUSD", "15m", 400, from, to);
  QCOMPARE(ranged->size(), 10u);
  QCOMPARE((*ranged)[0].dump(), Json((*rows)[10]).dump());
  QVERIFY(!d.exchange.candles("EURUSD", "7x", 10));
  QVERIFY(!d.exchange.candles("NOPE", "1m", 10));
}

void SimulatedExchangeTest::marketOrderOpensAndClosesWithProfit() {
  Desk d;
  const SimQuote before = d.exchange.quote("EURUSD");
  const SimAnswer opened = d.exchange.placeOrder(kUser, d.order(d.live, "EURUSD", "BUY", 1), "k1");
  QCOMPARE(opened.status, 200);
  const Json& data = opened.body["data"];
  // A buy opens at the ask and, further down, closes at the bid, so the spread is a cost: with an
  // unchanged price the position would close at a loss.
  QCOMPARE(data["entryPrice"].get<double>(), before.ask);
  QCOMPARE(data["positionId"].dump(), data["id"].dump());
  QCOMPARE(d.pushTypes(opened), (QStringList{"position_update", "position_opened", "account_balance_update"}));
  QCOMPARE(opened.pushes[0].accountId, d.live);
  const Json balance = opened.pushes[2].frame["data"];
  QCOMPARE(balance["balance"].get<double>(), 5000.0);
  // One lot is 100000 units, and the margin is a hundredth of their value, rounded to cents. An
  // ask of 1.10010 gives 110010 / 100 = 1100.10. The balance itself stays at 5000 while the
  // position is open.
  QCOMPARE(balance["margin"].get<double>(), std::round(100000 * before.ask / 100 * 100) / 100);
  QCOMPARE(d.exchange.openPositionCount(d.live), 1);
  // The order history holds it as a market order filled at the position's price; nothing is pending.
  const Json orders = d.exchange.orders(kUser, d.live, "").body["orders"];
  QCOMPARE(orders.size(), 1u);
  QCOMPARE(orders[0]["status"].dump(), Json("FILLED").dump());
  QCOMPARE(orders[0]["type"].dump(), Json("MARKET").dump());
  QCOMPARE(orders[0]["price"].get<double>(), before.ask);
  QVERIFY(!orders[0]["closedAt"].is_null());
  QCOMPARE(d.exchange.orders(kUser, d.live, "OPEN").body["orders"].size(), 0u);

  d.clock.advance(3'600'000);
  d.exchange.advancePrices();
  const double exit = d.exchange.quote("EURUSD").bid;
  const QString id = json::text(&data["id"]);
  const SimAnswer closed =
      d.exchange.closePosition(kUser, Json{{"accountId", json::toStd(d.live)}, {"positionId", json::toStd(id)}}, "k2");
  QCOMPARE(closed.status, 200);
  // For example, an entry at 1.10010 and an exit at 1.10110 give 0.00100 * 100000 = 100.00, and
  // the balance pushed after the close would be 5100.00.
  const double profit = std::round((exit - before.ask) * 100000 * 100) / 100;
  QCOMPARE(closed.body["data"]["status"].dump(), Json("CLOSED").dump());
  QCOMPARE(closed.body["data"]["realizedPnl"].get<double>(), profit);
  QCOMPARE(d.pushTypes(closed), (QStringList{"position_update", "account_balance_update"}));
  QCOMPARE(closed.pushes[1].frame["data"]["balance"].get<double>(), std::round((5000 + profit) * 100) / 100);
  QCOMPARE(d.exchange.openPositionCount(d.live), 0);
  const Json history = d.exchange.positions(kUser, d.live, "CLOSED").body["positions"];
  QCOMPARE(history.size(), 1u);
  // Closing again with a new key is refused.
  QCOMPARE(
      d.exchange.closePosition(kUser, Json{{"accountId", json::toStd(d.live)}, {"positionId", json::toStd(id)}}, "k3")
          .status,
      409);
}

void SimulatedExchangeTest::repeatedKeyReturnsTheFirstAnswer() {
  Desk d;
  const SimAnswer first = d.exchange.placeOrder(kUser, d.order(d.demo, "XAUUSD", "SELL", 0.5), "same");
  // The time and price step between the two calls matters: an order carried out a second time
  // could open at another price, and the comparison of the bodies would show it.
  d.clock.advance(1000);
  d.exchange.advancePrices();
  const SimAnswer again = d.exchange.placeOrder(kUser, d.order(d.demo, "XAUUSD", "SELL", 0.5), "same");
  QCOMPARE(again.status, first.status);
  QCOMPARE(again.body.dump(), Json(first.body).dump());
  QVERIFY(again.pushes.empty());  // nothing happened the second time
  QCOMPARE(d.exchange.openPositionCount(d.demo), 1);
  // A refusal is also answered again as it was.
  const SimAnswer refused = d.exchange.placeOrder(kUser, d.order(d.demo, "XAUUSD", "SELL", 0.001), "bad");
  // The second body is valid, yet the refusal comes back. The key alone decides, so a caller that
  // corrects an order has to send it under a new key.
  QCOMPARE(d.exchange.placeOrder(kUser, d.order(d.demo, "XAUUSD", "SELL", 0.5), "bad").body.dump(),
           refused.body.dump());
  // Another key, or no key, is a new order.
  d.exchange.placeOrder(kUser, d.order(d.demo, "XAUUSD", "SELL", 0.5), "other");
  d.exchange.placeOrder(kUser, d.order(d.demo, "XAUUSD", "SELL", 0.5), QString());
  QCOMPARE(d.exchange.openPositionCount(d.demo), 3);
}

void SimulatedExchangeTest::refusedOrders_data() {
  QTest::addColumn<QString>("field");
  QTest::addColumn<QString>("value");
  QTest::addColumn<int>("status");
  QTest::addColumn<QString>("message");
  // Each row replaces or adds one field of an order that is otherwise acceptable, so the expected
  // message can only come from that field.
  QTest::newRow("foreign account") << "accountId"
                                   << "someone-else" << 404 << "Account not found";
  QTest::newRow("unknown symbol") << "symbol"
                                  << "FOOBAR" << 400 << "Unknown symbol";
  QTest::newRow("side") << "side"
                        << "HOLD" << 400 << "Invalid side";
  QTest::newRow("type") << "type"
                        << "ICEBERG" << 400 << "Invalid order type";
  QTest::newRow("too few lots") << "lots"
                                << "0.001" << 400 << "Invalid volume";
  // 0.015 is larger than the volume refused above, but it falls between two lot steps, so a check
  // of the minimum alone would let it through.
  QTest::newRow("off the lot step") << "lots"
                                    << "0.015" << 400 << "Invalid volume";
  QTest::newRow("stop loss above a buy") << "stopLossPrice"
                                         << "9" << 400 << "Invalid stop loss";
  QTest::newRow("take profit below a buy") << "takeProfitPrice"
                                           << "0.5" << 400 << "Invalid take profit";
  // At a rate of about 1.1, 50 lots need 50 * 100000 * 1.1 / 100 = 55000 of margin, far more than
  // the 5000 in the live account.
  QTest::newRow("not enough money") << "lots"
                                    << "50" << 400 << "Not enough money";
  QTest::newRow("pending without price") << "type"
                                         << "BUY_LIMIT" << 400 << "Invalid price";
}

void SimulatedExchangeTest::refusedOrders() {
  QFETCH(QString, field);
  QFETCH(QString, value);
  QFETCH(int, status);
  QFETCH(QString, message);
  Desk d;
  Json body = d.order(d.live, "EURUSD", "BUY", 0.1);
  bool isNumber = false;
  const double number = value.toDouble(&isNumber);
  // The column holds text for all fields. Text that parses as a number is sent as a JSON number,
  // so "0.001" reaches the volume check as a number, while "HOLD" stays a string.
  body[json::toStd(field)] = isNumber ? Json(number) : Json(json::toStd(value));
  const SimAnswer answer = d.exchange.placeOrder(kUser, body, "k");
  QCOMPARE(answer.status, status);
  QCOMPARE(json::text(json::find(answer.body, "message")), message);
  QVERIFY(answer.pushes.empty());
  QCOMPARE(d.exchange.openPositionCount(d.live), 0);
}

void SimulatedExchangeTest::pendingOrderFillsAndStopLossCloses() {
  Desk d;
  const SimQuote q = d.exchange.quote("EURUSD");
  Json limit = d.order(d.live, "EURUSD", "BUY", 0.1, "LIMIT");
  // The limit lies 0.0010 under the current ask, so the order cannot fill at once and has to wait
  // for the price to fall.
  limit["price"] = q.ask - 0.0010;
  const SimAnswer placed = d.exchange.placeOrder(kUser, limit, "p1");
  QCOMPARE(placed.status, 200);
  QCOMPARE(d.pushTypes(placed), QStringList{"order_update"});
  QCOMPARE(d.exchange.orders(kUser, d.live, "OPEN").body["orders"].size(), 1u);

  auto pushes = d.walkUntil([&] { return d.exchange.openPositionCount(d.live) == 1; });
  // This has to come before pushes.front() is read: a failed QCOMPARE leaves the test, so an order
  // that never fills does not lead to reading the front of a list that may be empty.
  QCOMPARE(d.exchange.openPositionCount(d.live), 1);
  QCOMPARE(d.exchange.orders(kUser, d.live, "OPEN").body["orders"].size(), 0u);
  QCOMPARE(d.exchange.orders(kUser, d.live, "FILLED").body["orders"].size(), 1u);
  QCOMPARE(json::text(&pushes.front().frame["type"]), QStringLiteral("order_update"));

  // A stop-loss just under the price closes the position when the price falls to it.
  const Json position = d.exchange.positions(kUser, d.live, "OPEN").body["positions"][0];
  // The walk stopped in the step that filled the order, so this is the bid of that same minute,
  // and the stop is set 0.0005 below it.
  const double bid = d.exchange.quote("EURUSD").bid;
  const SimAnswer modified = d.exchange.modifyPosition(kUser,
                                                       Json{{"accountId", json::toStd(d.live)},
                                                            {"positionId", position["id"]},
                                                            {"stopLossPrice", bid - 0.0005},
                                                            {"takeProfitPrice", nullptr}},
                                                       "m1");
  QCOMPARE(modified.status, 200);
  QCOMPARE(modified.body["data"]["stopLossPrice"].get<double>(), bid - 0.0005);
  QVERIFY(modified.body["data"]["takeProfitPrice"].is_null());
  pushes = d.walkUntil([&] { return d.exchange.openPositionCount(d.live) == 0; });
  QCOMPARE(d.exchange.openPositionCount(d.live), 0);
  const Json closed = d.exchange.positions(kUser, d.live, "CLOSED").body["positions"][0];
  // The comparison is not for equality because a price can jump past the stop within one step and
  // close the position at a worse price.
  QVERIFY(closed["exitPrice"].get<double>() <= bid - 0.0005);
  QVERIFY(closed["realizedPnl"].get<double>() < 0);
}

void SimulatedExchangeTest::bulkCloseAndCancel() {
  Desk d;
  QStringList ids;
  for (int i = 0; i < 3; ++i) {
    const SimAnswer a =
        d.exchange.placeOrder(kUser, d.order(d.live, "GBPUSD", "SELL", 0.1), QStringLiteral("o%1").arg(i));
    ids.append(json::text(&a.body["data"]["id"]));
  }
  // The first and third positions are closed and the unknown id is skipped without failing the
  // others: 2 of 3 succeed and the second position stays open. Both closures share one
  // position_update and one balance push.
  Json list = Json::array({json::toStd(ids[0]), json::toStd(ids[2]), "missing"});
  const SimAnswer bulk =
      d.exchange.bulkClose(kUser, Json{{"accountId", json::toStd(d.live)}, {"positionIds", list}}, "b");
  QCOMPARE(bulk.body["data"]["results"]["successful"].dump(),
           Json::array({json::toStd(ids[0]), json::toStd(ids[2])}).dump());
  QCOMPARE(bulk.body["data"]["message"].dump(), Json("Closed 2 of 3 position(s)").dump());
  QCOMPARE(d.pushTypes(bulk), (QStringList{"position_update", "account_balance_update"}));
  QCOMPARE(bulk.pushes[0].frame["data"].size(), 2u);
  QCOMPARE(d.exchange.openPositionCount(d.live), 1);

  Json stop = d.order(d.live, "GBPUSD", "SELL", 0.1, "SELL_STOP");
  stop["price"] = d.exchange.quote("GBPUSD").bid - 0.0100;
  const QString orderId = json::text(&d.exchange.placeOrder(kUser, stop, "s").body["data"]["id"]);
  // The stranger uses the same key "c" as the owner does next. The owner still gets 200, so the
  // stranger's 404 is not replayed to another user.
  QCOMPARE(d.exchange.cancelOrder("usr-other", orderId, "c").status, 404);
  const SimAnswer cancelled = d.exchange.cancelOrder(kUser, orderId, "c");
  QCOMPARE(cancelled.status, 200);
  QCOMPARE(d.pushTypes(cancelled), QStringList{"order_update"});
  QCOMPARE(d.exchange.cancelOrder(kUser, orderId, "c").status, 200);  // the same key: the first answer
  QCOMPARE(d.exchange.cancelOrder(kUser, orderId, "c2").status, 409);

  // Funding: a deposit and a withdrawal each move the balance at once and push it; the
  // withdrawal waits as a PENDING request with its payout rail.
  const SimAnswer in = d.exchange.deposit(kUser, d.demo, 250);
  QCOMPARE(in.pushes[0].frame["data"]["balance"].get<double>(), 10250.0);
  // The refused amount leaves the balance alone, so the next withdrawal starts from 10250 and ends
  // at 10250 - 50 = 10200.
  QCOMPARE(d.exchange.withdraw(kUser, d.demo, 1e9, "UPI").status, 400);
  const SimAnswer out = d.exchange.withdraw(kUser, d.demo, 50, "upi");
  QCOMPARE(out.status, 200);
  QCOMPARE(json::text(&out.body["status"]), QStringLiteral("PENDING"));
  QCOMPARE(out.pushes[0].frame["data"]["balance"].get<double>(), 10200.0);
  // The newest transaction comes first, so item 0 is the withdrawal just made. The method was sent
  // as "upi" and is stored in upper case.
  const Json request = d.exchange.transactions(kUser, d.demo)["items"][0];
  QCOMPARE(request["type"].dump(), Json("WITHDRAW").dump());
  QCOMPARE(json::text(&request["status"]), QStringLiteral("PENDING"));
  QCOMPARE(json::text(&request["metadata"]["method"]), QStringLiteral("UPI"));
  QCOMPARE(json::text(&request["referenceId"]), json::text(&out.body["reference"]));
  QVERIFY(d.exchange.settleDueDeposits().empty());  // a payout request is not a gateway deposit
  QCOMPARE(d.exchange.deposit("usr-other", d.demo, 10).status, 404);

  // A payout sent again with its key is answered as the first and holds nothing more.
  const std::size_t rows = d.exchange.transactions(kUser, d.demo)["items"].size();
  const SimAnswer keyed = d.exchange.withdraw(kUser, d.demo, 30, "UPI", "w-1");
  QCOMPARE(keyed.pushes[0].frame["data"]["balance"].get<double>(), 10170.0);
  const SimAnswer again = d.exchange.withdraw(kUser, d.demo, 30, "UPI", "w-1");
  QCOMPARE(again.body.dump(), keyed.body.dump());
  QVERIFY(again.pushes.empty());
  QCOMPARE(d.exchange.transactions(kUser, d.demo)["items"].size(), rows + 1);
}

void SimulatedExchangeTest::oneLiveAndOneDemoAccountPerUser() {
  Desk d;  // the user holds a LIVE and a DEMO account
  QCOMPARE(d.exchange.createAccount(kUser, "DEMO").status, 409);
  // The type is matched without regard to case: "live" is refused as a duplicate with 409, not as
  // an unknown type with 400.
  QCOMPARE(d.exchange.createAccount(kUser, "live").status, 409);
  QCOMPARE(d.exchange.createAccount("usr-new", "PRO").status, 400);
  const SimAnswer live = d.exchange.createAccount("usr-new", "LIVE");
  QCOMPARE(live.status, 200);
  QCOMPARE(json::text(&live.body["data"]["type"]), QStringLiteral("LIVE"));
  QCOMPARE(d.exchange.createAccount("usr-new", "LIVE").status, 409);
  QCOMPARE(d.exchange.createAccount("usr-new", "DEMO").status, 200);
  QCOMPARE(d.exchange.accountList("usr-new").size(), std::size_t(2));
}

void SimulatedExchangeTest::gatewayDepositSettlesAfter5s() {
  Desk d;
  const SimAnswer started = d.exchange.startGatewayDeposit(kUser, d.live, 100, "epayme");
  QCOMPARE(started.status, 200);
  QVERIFY(started.pushes.empty());
  const QString reference = json::text(&started.body["data"]["reference"]);
  QVERIFY(json::text(&started.body["data"]["paymentUrl"]).startsWith("https://"));
  // Started at the same clock time as the first deposit, so both fall due together; once this one
  // is cancelled, only its status can keep it from settling.
  const SimAnswer crypto = d.exchange.startGatewayDeposit(kUser, d.live, 150, "coinsbuy");
  const QString cryptoReference = json::text(&crypto.body["data"]["reference"]);
  QCOMPARE(d.exchange.startGatewayDeposit("usr-other", d.live, 100, "epayme").status, 404);
  QCOMPARE(d.exchange.startGatewayDeposit(kUser, d.live, 0, "epayme").status, 400);

  // Pending rows with their reference and gateway; the balance waits.
  const Json pending = d.exchange.transactions(kUser, d.live)["items"];
  // Index 1 is the first deposit, as the later one is listed ahead of it. The two refused starts
  // must leave no row, or the index would shift.
  QCOMPARE(json::text(&pending[1]["status"]), QStringLiteral("PENDING"));
  QCOMPARE(json::text(&pending[1]["referenceId"]), reference);
  QCOMPARE(json::text(&pending[1]["metadata"]["gateway"]), QStringLiteral("epayme"));
  // Every row's metadata names its account, the opening deposit's as well.
  for (const Json& row : pending) QCOMPARE(json::text(&row["metadata"]["forexAccountId"]), d.live);
  QCOMPARE(json::text(&d.exchange.gatewayDepositStatus(kUser, reference).body["status"]), QStringLiteral("PENDING"));
  QCOMPARE(d.exchange.gatewayDepositStatus("usr-other", reference).status, 404);

  // A cancelled one stays cancelled; the other settles 5 s after it started, once.
  QCOMPARE(json::text(&d.exchange.cancelGatewayDeposit(kUser, cryptoReference).body["status"]),
           QStringLiteral("CANCELLED"));
  // Tests the limit from both sides: one millisecond early nothing settles, and with the last
  // millisecond the deposit is due.
  d.clock.advance(SimulatedExchange::kGatewaySettleMs - 1);
  QVERIFY(d.exchange.settleDueDeposits().empty());
  d.clock.advance(1);
  const std::vector<SimPush> settled = d.exchange.settleDueDeposits();
  QCOMPARE(settled.size(), size_t(1));
  // 5000 + 100 = 5100; had the cancelled 150 settled as well, the account would hold 5250.
  QCOMPARE(settled[0].frame["data"]["balance"].get<double>(), 5100.0);
  QVERIFY(d.exchange.settleDueDeposits().empty());
  // The same settled payment reads PAID in the deposit status but COMPLETED in the transaction
  // list and in the answer to a late cancel.
  QCOMPARE(json::text(&d.exchange.gatewayDepositStatus(kUser, reference).body["status"]), QStringLiteral("PAID"));
  QCOMPARE(json::text(&d.exchange.gatewayDepositStatus(kUser, cryptoReference).body["status"]),
           QStringLiteral("CANCELLED"));
  QCOMPARE(json::text(&d.exchange.transactions(kUser, d.live)["items"][1]["status"]), QStringLiteral("COMPLETED"));
  // Settled payments cannot be cancelled any more.
  QCOMPARE(json::text(&d.exchange.cancelGatewayDeposit(kUser, reference).body["status"]), QStringLiteral("COMPLETED"));

  // A start sent again with its key answers the payment it started and starts none.
  const std::size_t rows = d.exchange.transactions(kUser, d.live)["items"].size();
  const SimAnswer keyed = d.exchange.startGatewayDeposit(kUser, d.live, 100, "epayme", "d-1");
  QCOMPARE(d.exchange.startGatewayDeposit(kUser, d.live, 100, "epayme", "d-1").body.dump(), keyed.body.dump());
  QCOMPARE(d.exchange.transactions(kUser, d.live)["items"].size(), rows + 1);
}
