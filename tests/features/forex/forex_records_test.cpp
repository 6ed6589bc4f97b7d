/*
 * Feeds small JSON texts to the forex records' fromJson and checks which key wins, how odd types
 * are read and what a missing value becomes. Tests with many cases take their rows from the
 * matching _data slot, with a sentinel such as -1 or -999 standing for none. Round-trip tests
 * write a record with toJson, check the key order and read it back. The last test compares two
 * readers of a positions answer by dumping their records to text, so it leans on
 * ForexPosition::toJson, which the earlier tests cover. The tests share no state, so their order
 * does not matter.
 */
#include "features/forex/forex_records_test.h"

#include <QTest>

#include "features/forex/data/models/forex_account.h"
#include "features/forex/data/models/forex_account_balance_update.h"
#include "features/forex/data/models/forex_market.h"
#include "features/forex/data/models/forex_market_status.h"
#include "features/forex/data/models/forex_order.h"
#include "features/forex/data/models/forex_position.h"
#include "features/forex/data/models/forex_price_tick.h"
#include "features/forex/data/services/forex_positions_reader.h"
#include "features/forex/presentation/utils/closed_pnl.h"

using namespace qv;

namespace {

// Takes text up to its terminating zero byte, which suits literals; tables that hold a QByteArray
// mostly pass it to json::parse directly.
Json obj(const char* text) {
  return json::parse(text);
}

// -1 encodes none in the tables below.
double orMinusOne(const std::optional<double>& v) {
  // A real -1 would look the same as none, so no row may expect -1 as a value.
  return v.value_or(-1);
}

// The tolerance is absolute, and a NaN fails because its comparison is false. A failed QVERIFY2
// returns from this helper only, so the calling test carries on after it. Seventeen digits are
// enough to tell any two doubles apart in the message.
void compareNear(double actual, double expected) {
  QVERIFY2(std::abs(actual - expected) < 1e-9,
           qPrintable(QStringLiteral("%1 != %2").arg(actual, 0, 'g', 17).arg(expected, 0, 'g', 17)));
}

}  // namespace

// A key that is absent or null gives none, while one that is present but unreadable gives 0. Text
// is read as a number with its blanks ignored, so " 12.5 " gives 12.5, but true gives 0 and not 1.
void ForexRecordsTest::accountNullableNumbers_data() {
  QTest::addColumn<QByteArray>("raw");
  QTest::addColumn<double>("equity");
  QTest::newRow("unreadable text gives 0") << QByteArray(R"({"equity": "abc"})") << 0.0;
  QTest::newRow("missing gives none") << QByteArray(R"({})") << -1.0;
  QTest::newRow("null gives none") << QByteArray(R"({"equity": null})") << -1.0;
  QTest::newRow("numeric text") << QByteArray(R"({"equity": " 12.5 "})") << 12.5;
  QTest::newRow("flag gives 0") << QByteArray(R"({"equity": true})") << 0.0;
}

void ForexRecordsTest::accountNullableNumbers() {
  QFETCH(QByteArray, raw);
  QFETCH(double, equity);
  const auto a = ForexAccount::fromJson(json::parse(raw));
  QCOMPARE(orMinusOne(a.equity), equity);
}

// An "mt5" value that is not an object counts as absent. A login sent as the number 5012 is kept
// as the text "5012".
void ForexRecordsTest::accountDefaultsAndMt5_data() {
  QTest::addColumn<QByteArray>("raw");
  QTest::addColumn<QString>("mt5Status");
  QTest::addColumn<QString>("mt5Login");  // "-" for none
  QTest::newRow("no mt5") << QByteArray(R"({})") << "NOT_REQUESTED"
                          << "-";
  QTest::newRow("mt5 not an object") << QByteArray(R"({"mt5": "x"})") << "NOT_REQUESTED"
                                     << "-";
  QTest::newRow("mt5 with login") << QByteArray(R"({"mt5": {"status": "ACTIVE", "login": 5012}})") << "ACTIVE"
                                  << "5012";
}

// No row sets a field of the account itself, so the defaults below must hold for each of them. The
// "ACTIVE" inside "mt5" is a separate status from the account's own.
void ForexRecordsTest::accountDefaultsAndMt5() {
  QFETCH(QByteArray, raw);
  QFETCH(QString, mt5Status);
  QFETCH(QString, mt5Login);
  const auto a = ForexAccount::fromJson(json::parse(raw));
  QCOMPARE(a.mt5Status, mt5Status);
  QCOMPARE(a.mt5Login.value_or("-"), mt5Login);
  QCOMPARE(a.type, QStringLiteral("DEMO"));
  QCOMPARE(a.status, QStringLiteral("ACTIVE"));
  QCOMPARE(a.currency, QStringLiteral("USD"));
  QCOMPARE(a.balance, 0.0);
  QVERIFY(!a.groupId);
  QVERIFY(a.isDemo());
}

// Leverage is stricter than the money fields: the text "100" gives none here, although equity
// accepts numeric text. A real number loses its fraction, so 200.7 gives 200.
void ForexRecordsTest::accountLeverage_data() {
  QTest::addColumn<QByteArray>("raw");
  QTest::addColumn<qint64>("leverage");  // -1 for none
  QTest::newRow("text is refused") << QByteArray(R"({"leverage": "100"})") << qint64(-1);
  QTest::newRow("real cut toward zero") << QByteArray(R"({"leverage": 200.7})") << qint64(200);
  QTest::newRow("integer") << QByteArray(R"({"leverage": 500})") << qint64(500);
  QTest::newRow("missing") << QByteArray(R"({})") << qint64(-1);
}

void ForexRecordsTest::accountLeverage() {
  QFETCH(QByteArray, raw);
  QFETCH(qint64, leverage);
  QCOMPARE(ForexAccount::fromJson(json::parse(raw)).leverage.value_or(-1), leverage);
}

// Blanks and letter case do not count, so " closed " is refused like "CLOSED". An empty or pending
// status leaves the account tradable, so a status blocks trading only when it is one of the
// refused ones.
void ForexRecordsTest::accountTradable_data() {
  QTest::addColumn<QString>("status");
  QTest::addColumn<bool>("tradable");
  QTest::newRow("closed with blanks") << " closed " << false;
  QTest::newRow("suspended") << "Suspended" << false;
  QTest::newRow("banned") << "BANNED" << false;
  QTest::newRow("empty") << "" << true;
  QTest::newRow("pending") << "PENDING" << true;
  QTest::newRow("active") << "ACTIVE" << true;
}

void ForexRecordsTest::accountTradable() {
  QFETCH(QString, status);
  QFETCH(bool, tradable);
  Json j = {{"status", json::toStd(status)}};
  QCOMPARE(ForexAccount::fromJson(j).isTradable(), tradable);
}

void ForexRecordsTest::accountRoundTrip() {
  // The input mixes forms on purpose of coverage: a snake case "account_id", a balance sent as
  // text, whole and real numbers, and a null margin. "LIVE" and "EUR" differ from the defaults
  // "DEMO" and "USD", so a field that was never read would show.
  const Json source = obj(R"({"id": "a1", "account_id": "1001", "type": "LIVE", "status": "ACTIVE",
      "balance": "250.5", "equity": 260, "margin": null, "freeMargin": 1.5, "marginLevel": 300, "bonus": 0,
      "credit": 2, "currency": "EUR", "leverage": 100, "groupId": "g7",
      "mt5": {"status": "ACTIVE", "login": "9001", "server": "Demo-1"}})");
  const auto a = ForexAccount::fromJson(source);
  QVERIFY(!a.isDemo());
  const Json written = a.toJson();
  // The order of the keys is compared as well as their names, so moving a line in toJson or adding
  // a key fails here. "account_id" comes back out as "accountId".
  const auto keys = test::jsonKeys(written);
  const std::vector<std::string> expected = {"id",     "accountId", "type",       "status",      "balance",
                                             "equity", "margin",    "freeMargin", "marginLevel", "bonus",
                                             "credit", "currency",  "leverage",   "groupId",     "mt5"};
  QCOMPARE(keys, expected);
  // Comparing the dumped text also fixes the key order inside the nested object.
  QCOMPARE(QString::fromStdString(written["mt5"].dump()),
           QStringLiteral(R"({"status":"ACTIVE","login":"9001","server":"Demo-1"})"));
  // A missing number is written as null and its key stays, which is why "margin" still appears in
  // the key list above.
  QVERIFY(written["margin"].is_null());

  // Going through dumped text checks what another reader would receive, not just the Json object
  // in memory.
  const auto back = ForexAccount::fromJson(json::parse(written.dump()));
  QCOMPARE(back.id, a.id);
  QCOMPARE(back.accountId, QStringLiteral("1001"));
  QCOMPARE(back.type, a.type);
  QCOMPARE(back.balance, 250.5);
  QCOMPARE(back.equity, a.equity);
  QCOMPARE(back.margin, a.margin);
  QCOMPARE(back.freeMargin, a.freeMargin);
  QCOMPARE(back.marginLevel, a.marginLevel);
  QCOMPARE(back.bonus, a.bonus);
  QCOMPARE(back.credit, a.credit);
  QCOMPARE(back.currency, a.currency);
  QCOMPARE(back.leverage, a.leverage);
  QCOMPARE(back.groupId, a.groupId);
  QCOMPARE(back.mt5Status, a.mt5Status);
  QCOMPARE(back.mt5Login, a.mt5Login);
  QCOMPARE(back.mt5Server, a.mt5Server);
}

// Unlike the account record, which turns "abc" into 0, an update gives none for it, so an
// unreadable equity cannot be mistaken for a real balance of 0. Numeric text such as "7" is still
// read, and the account id comes from the argument, not the JSON.
void ForexRecordsTest::balanceUpdateGivesNoneForUnreadable() {
  const auto u = ForexAccountBalanceUpdate::fromJson(
      "acc", obj(R"({"balance": "100", "equity": "abc", "margin": 5, "marginLevel": null, "credit": "7"})"));
  QCOMPARE(u.accountId, QStringLiteral("acc"));
  QCOMPARE(u.balance, 100.0);
  QVERIFY(!u.equity);
  QCOMPARE(u.margin, std::optional<double>(5));
  QVERIFY(!u.marginLevel);
  QVERIFY(!u.bonus);
  QCOMPARE(u.credit, std::optional<double>(7));
}

// Numeric ids become text (42 gives "42"), "volume" fills the lots and "openPrice" the entry
// price. The lower-case "sell" must still make isBuy() false.
void ForexRecordsTest::positionAliasesAndClosedStatus() {
  const auto p = ForexPosition::fromJson(obj(R"({"id": 42, "account_id": 7, "symbol": "EURUSD", "side": "sell",
      "volume": "0.5", "openPrice": 1.1, "exitPrice": 1.2, "status": "OPEN", "closedAt": "2024-03-01T10:00:00Z"})"));
  QCOMPARE(p.id, QStringLiteral("42"));
  QCOMPARE(p.accountId, std::optional<QString>("7"));
  QCOMPARE(p.lots, 0.5);
  QCOMPARE(p.entryPrice, 1.1);
  QCOMPARE(p.currentPrice, std::optional<double>(1.2));  // "exitPrice" also backs the current price
  QCOMPARE(p.exitPrice, std::optional<double>(1.2));
  // The closing time turns the sent "OPEN" into "CLOSED".
  QCOMPARE(p.status, QStringLiteral("CLOSED"));
  QVERIFY(!p.isLiveOpen());
  QVERIFY(!p.isBuy());

  // Status is matched without regard to case, and a position with no side counts as a buy.
  // "Cancelled" is not live even though no closing time came with it.
  const auto open = ForexPosition::fromJson(obj(R"({"status": "open"})"));
  QVERIFY(open.isLiveOpen());
  QVERIFY(open.isBuy());
  QVERIFY(!ForexPosition::fromJson(obj(R"({"status": "Cancelled"})")).isLiveOpen());
}

// The server's status is read before the closing time: only an open (or missing)
// status becomes "CLOSED" because of one, and only "CLOSED" is listed in the history.
void ForexRecordsTest::positionStatusBeforeClosingTime_data() {
  QTest::addColumn<QByteArray>("raw");
  QTest::addColumn<QString>("status");
  QTest::addColumn<bool>("open");
  QTest::addColumn<bool>("history");
  // The tail is the same in each row, so only the status and the closing time can change the
  // outcome. Each row closes the object itself with "}".
  const QByteArray trade = R"("symbol": "EURUSD", "lots": 0.1)";
  // A cancelled position is neither open nor history, so it belongs in neither list. The closing
  // time must not turn it into "CLOSED".
  QTest::newRow("cancelled with closedAt")
      << R"({"status": "CANCELLED", "closedAt": "2024-03-01T10:00:00Z", )" + trade + "}"
      << "CANCELLED" << false << false;
  // The status keeps the server's spelling and case, and a closing time in milliseconds under the
  // other key changes nothing.
  QTest::newRow("canceled with closeTime") << R"({"status": "canceled", "closeTime": 1709287200000, )" + trade + "}"
                                           << "canceled" << false << false;
  QTest::newRow("rejected with closedAt")
      << R"({"status": "REJECTED", "closedAt": "2024-03-01T10:00:00Z", )" + trade + "}"
      << "REJECTED" << false << false;
  QTest::newRow("open with closedAt") << R"({"status": "OPEN", "closedAt": "2024-03-01T10:00:00Z", )" + trade + "}"
                                      << "CLOSED" << false << true;
  // A missing status is treated like an open one, so the closing time alone is enough to close the
  // position and list it in the history.
  QTest::newRow("no status with closedAt") << R"({"closedAt": "2024-03-01T10:00:00Z", )" + trade + "}"
                                           << "CLOSED" << false << true;
  QTest::newRow("closed with closedAt") << R"({"status": "CLOSED", "closedAt": "2024-03-01T10:00:00Z", )" + trade + "}"
                                        << "CLOSED" << false << true;
  QTest::newRow("open") << R"({"status": "OPEN", )" + trade + "}"
                        << "OPEN" << true << false;
  QTest::newRow("no status") << "{" + trade + "}"
                             << "OPEN" << true << false;
}

// QTEST compares with the column of the given name in the current row, so only "raw" has to be
// fetched.
void ForexRecordsTest::positionStatusBeforeClosingTime() {
  QFETCH(QByteArray, raw);
  const ForexPosition p = ForexPosition::fromJson(obj(raw.constData()));
  QTEST(p.status, "status");
  QTEST(p.isLiveOpen(), "open");
  QTEST(isHistoryClosedPosition(p), "history");
}

// An open position prefers the unrealised profit and falls back to "profit", while a closed one
// takes what was realised. None and 0 are different results: none means that no profit key came at
// all.
void ForexRecordsTest::positionProfit_data() {
  QTest::addColumn<QByteArray>("raw");
  QTest::addColumn<double>("profit");  // -999 for none
  QTest::newRow("open: unrealised wins") << QByteArray(R"({"unrealizedPnl": 5, "profit": 7})") << 5.0;
  QTest::newRow("open: realised when no unrealised") << QByteArray(R"({"profit": 7})") << 7.0;
  QTest::newRow("open: none") << QByteArray(R"({})") << -999.0;
  // The status of this record ends up as "CLOSED" because of closedAt, yet the profit is the
  // unrealised 3 and not the realised 9. The choice therefore follows the status as sent, not the
  // one derived from the closing time.
  QTest::newRow("open despite closedAt") << QByteArray(R"({"status": "OPEN", "closedAt": "2024-01-01T00:00:00Z",
      "unrealizedPnl": 3, "realizedPnl": 9})")
                                         << 3.0;
  QTest::newRow("closed: realised kept") << QByteArray(R"({"status": "CLOSED", "realizedPnl": 12.5})") << 12.5;
  // A closed position keeps what the server said: the profit worked out from the
  // prices would be in the quote currency, and the history converts it.
  const char* sell = R"({"status": "closed", "realizedPnl": 0, "entryPrice": 1.1000, "exitPrice": 1.1050,
      "lots": 0.1, "side": "SELL", "symbol": "%1"})";
  // Worked out from the prices with a standard lot of 100,000 units, this sale would give (1.1000
  // - 1.1050) * 0.1 * 100,000 = -50 in the quote currency: dollars, yen or pounds for the three
  // symbols. The expected 0 shows that no such sum replaces the server's number.
  QTest::newRow("closed: EURUSD keeps the server's 0") << QString(sell).arg("EURUSD").toUtf8() << 0.0;
  QTest::newRow("closed: USDJPY keeps the server's 0") << QString(sell).arg("USDJPY").toUtf8() << 0.0;
  QTest::newRow("closed: EURGBP keeps the server's 0") << QString(sell).arg("EURGBP").toUtf8() << 0.0;
  // Prices and size are complete here, so a calculated profit would be possible; none is expected
  // all the same.
  QTest::newRow("closed: no profit keys, prices") << QByteArray(R"({"status": "CLOSED", "openPrice": 2,
      "closePrice": 3, "size": 2, "symbol": "XAUUSD"})")
                                                  << -999.0;
  QTest::newRow("closed: no exit keeps the server's 0") << QByteArray(R"({"status": "CLOSED", "realizedPnl": 0,
      "entryPrice": 1.1, "lots": 1, "symbol": "EURUSD"})")
                                                        << 0.0;
  QTest::newRow("closed: no profit keys gives none") << QByteArray(R"({"status": "CLOSED"})") << -999.0;
}

void ForexRecordsTest::positionProfit() {
  QFETCH(QByteArray, raw);
  QFETCH(double, profit);
  const auto p = ForexPosition::fromJson(json::parse(raw));
  // An exact comparison is fine because the sentinel comes unchanged from the table.
  if (profit == -999.0) {
    QVERIFY(!p.profit);
  } else {
    // This must come before the dereference: when the profit is missing it fails and leaves the
    // test, so an empty optional is never read.
    QVERIFY(p.profit);
    compareNear(*p.profit, profit);
  }
}

// The first key present decides, even when it is unreadable: "n/a" gives none and the 1.2 under
// "stopLoss" is not used. Orders behave the other way, see orderStopsFallBack. The take profit is
// read from its shorter key because the longer one is absent.
void ForexRecordsTest::positionStopsDoNotFallBack() {
  const auto p = ForexPosition::fromJson(obj(R"({"stopLossPrice": "n/a", "stopLoss": 1.2, "takeProfit": "1.5"})"));
  QVERIFY(!p.stopLossPrice);
  QCOMPARE(p.takeProfitPrice, std::optional<double>(1.5));
}

void ForexRecordsTest::positionDates() {
  const auto fromMs = ForexPosition::fromJson(obj(R"({"createdAt": 1700000000000})"));
  QVERIFY(fromMs.openedAt);
  QCOMPARE(fromMs.openedAt->toMSecsSinceEpoch(), 1'700'000'000'000LL);
  // Equal QDateTime values only mean the same instant, so the local time spec needs a check of its
  // own.
  QCOMPARE(fromMs.openedAt->timeSpec(), Qt::LocalTime);
  // Numbers are milliseconds here, never seconds; numeric text is not a date.
  QCOMPARE(ForexPosition::fromJson(obj(R"({"openTime": 1700000000})")).openedAt->toMSecsSinceEpoch(), 1'700'000'000LL);
  QVERIFY(!ForexPosition::fromJson(obj(R"({"openedAt": "1700000000000"})")).openedAt);
  // An unreadable "openedAt" gives none and does not pass on to "createdAt", in contrast to the
  // order record.
  QVERIFY(!ForexPosition::fromJson(obj(R"({"openedAt": "soon", "createdAt": "2024-01-01T00:00:00Z"})")).openedAt);
  // The compact ISO form without dashes and colons is read too; 2023-11-14 22:13:20 UTC is
  // 1,700,000,000 seconds after the epoch.
  const auto basic = ForexPosition::fromJson(obj(R"({"closeTime": "20231114T221320Z"})"));
  QVERIFY(basic.closedAt);
  QCOMPARE(basic.closedAt->toMSecsSinceEpoch(), 1'700'000'000'000LL);
}

void ForexRecordsTest::positionRoundTripAndKeyOrder() {
  const auto p = ForexPosition::fromJson(obj(R"({"id": "p1", "accountId": "a1", "symbol": "EURUSD", "side": "BUY",
      "lots": 0.25, "entryPrice": 1.0831, "currentPrice": 1.0842, "unrealizedPnl": 27.5, "swap": -0.3,
      "commission": null, "stopLoss": 1.07, "takeProfitPrice": 1.1, "openedAt": "2024-03-01T10:00:00.250Z",
      "status": "OPEN", "leverage": 100})"));
  const Json written = p.toJson();
  const auto keys = test::jsonKeys(written);
  // The entry price and the profit are each written under two names, and the input's "stopLoss"
  // comes out as "stopLossPrice". Fields that are none, such as the commission and exit price,
  // keep their keys.
  const std::vector<std::string> expected = {
      "id",           "accountId",     "symbol",   "side",   "lots",       "entryPrice",    "openPrice",
      "currentPrice", "unrealizedPnl", "profit",   "swap",   "commission", "stopLossPrice", "takeProfitPrice",
      "exitPrice",    "openedAt",      "closedAt", "status", "leverage"};
  QCOMPARE(keys, expected);
  QVERIFY(written["openPrice"] == written["entryPrice"]);
  // A time that came in as UTC goes out as UTC, with its milliseconds and the trailing Z.
  QCOMPARE(written["openedAt"].get<std::string>(), std::string("2024-03-01T10:00:00.250Z"));

  const auto back = ForexPosition::fromJson(json::parse(written.dump()));
  QCOMPARE(back.id, p.id);
  QCOMPARE(back.accountId, p.accountId);
  QCOMPARE(back.symbol, p.symbol);
  QCOMPARE(back.side, p.side);
  QCOMPARE(back.lots, p.lots);
  QCOMPARE(back.entryPrice, p.entryPrice);
  QCOMPARE(back.currentPrice, p.currentPrice);
  // Expecting the number itself, not p.profit, also catches a profit lost in the first read, since
  // none would equal none.
  QCOMPARE(back.profit, std::optional<double>(27.5));
  QCOMPARE(back.swap, p.swap);
  QCOMPARE(back.commission, p.commission);
  QCOMPARE(back.stopLossPrice, std::optional<double>(1.07));
  QCOMPARE(back.takeProfitPrice, p.takeProfitPrice);
  QCOMPARE(back.exitPrice, p.exitPrice);
  QCOMPARE(back.openedAt, p.openedAt);
  QCOMPARE(back.closedAt, p.closedAt);
  QCOMPARE(back.status, p.status);
  QCOMPARE(back.leverage, p.leverage);

  // A local time is written without a zone and read back as the same local time.
  const auto local = ForexPosition::fromJson(obj(R"({"openedAt": 1700000000123})"));
  // Text without a zone names the same instant only for a reader in the same time zone, which
  // holds here because both steps run on one machine.
  const auto localBack = ForexPosition::fromJson(local.toJson());
  QCOMPARE(localBack.openedAt, local.openedAt);
  QVERIFY(!QString::fromStdString(local.toJson()["openedAt"].get<std::string>()).endsWith(u'Z'));
}

// An absent price keeps the old one (1.1) while the profit is replaced by 9. The copy leaves the
// source alone, so p still has its profit of 3 at the end.
void ForexRecordsTest::positionCopyWith() {
  const auto p = ForexPosition::fromJson(obj(R"({"id": "p1", "currentPrice": 1.1, "profit": 3, "lots": 1})"));
  const auto kept = p.copyWith(std::nullopt, 9);
  QCOMPARE(kept.currentPrice, std::optional<double>(1.1));
  QCOMPARE(kept.profit, std::optional<double>(9));
  QCOMPARE(kept.id, p.id);
  QCOMPARE(p.copyWith(1.2, 4).currentPrice, std::optional<double>(1.2));
  QCOMPARE(p.profit, std::optional<double>(3));
}

// The sources are tried in turn: an entry price above 0, then the average, then a price above 0.
// The average is taken even when it is 0, so {"average": 0, "price": 1.3} gives 0, whereas
// {"entryPrice": 0, "price": 0} gives none.
void ForexRecordsTest::orderEntryPrice_data() {
  QTest::addColumn<QByteArray>("raw");
  QTest::addColumn<double>("entry");  // -1 for none
  QTest::newRow("entry price above 0") << QByteArray(R"({"entryPrice": 1.5, "avgPrice": 1.25})") << 1.5;
  QTest::newRow("entry 0, average") << QByteArray(R"({"entryPrice": 0, "avgPrice": 1.25})") << 1.25;
  QTest::newRow("average 0 still wins") << QByteArray(R"({"average": 0, "price": 1.3})") << 0.0;
  QTest::newRow("entry 0, price") << QByteArray(R"({"entryPrice": 0, "price": 1.3})") << 1.3;
  QTest::newRow("snake case entry") << QByteArray(R"({"entry_price": "1.7"})") << 1.7;
  QTest::newRow("price 0 too") << QByteArray(R"({"entryPrice": 0, "price": 0})") << -1.0;
  QTest::newRow("nothing") << QByteArray(R"({})") << -1.0;
}

void ForexRecordsTest::orderEntryPrice() {
  QFETCH(QByteArray, raw);
  QFETCH(double, entry);
  QCOMPARE(orMinusOne(ForexOrder::fromJson(json::parse(raw)).entryPrice), entry);
}

void ForexRecordsTest::orderDatesFallBack() {
  // The creation and opening times stand in for each other, so an order sent with only one of them
  // has both.
  const auto onlyOpened = ForexOrder::fromJson(obj(R"({"openedAt": "2024-03-01T10:00:00Z"})"));
  QVERIFY(onlyOpened.createdAt);
  QCOMPARE(onlyOpened.createdAt, onlyOpened.openedAt);
  const auto onlyCreated = ForexOrder::fromJson(obj(R"({"created_at": 1700000000000})"));
  QCOMPARE(onlyCreated.openedAt, onlyCreated.createdAt);
  QCOMPARE(onlyCreated.openedAt->toMSecsSinceEpoch(), 1'700'000'000'000LL);
  // An unreadable first source falls back to the second one.
  const auto fallback = ForexOrder::fromJson(obj(R"({"createdAt": "bad", "openTime": 1700000000000, "closedAt": "bad",
          "closeTime": "2024-03-01T10:00:00Z", "opened": 1700000001000})"));
  // The two times lie one second apart to show which key was used: createdAt skips "bad" and takes
  // "openTime", while openedAt takes "opened".
  QCOMPARE(fallback.createdAt->toMSecsSinceEpoch(), 1'700'000'000'000LL);
  QCOMPARE(fallback.openedAt->toMSecsSinceEpoch(), 1'700'000'001'000LL);
  QCOMPARE(fallback.closeTime->toMSecsSinceEpoch(), 1'709'287'200'000LL);
  // A sent status keeps its case; the defaults "MARKET" and "PENDING" only fill in for missing
  // keys.
  const auto defaults = ForexOrder::fromJson(obj(R"({"status": "open"})"));
  QCOMPARE(defaults.status, QStringLiteral("open"));
  QCOMPARE(defaults.type, QStringLiteral("MARKET"));
  QCOMPARE(ForexOrder::fromJson(obj("{}")).status, QStringLiteral("PENDING"));
}

// An unreadable "stopLossPrice" passes on to "stop_loss" here, so "n/a" ends as 1.2. The position
// record gives none in the same case, so the two readers cannot share one lookup without changing
// a result.
void ForexRecordsTest::orderStopsFallBack() {
  const auto o = ForexOrder::fromJson(obj(R"({"stopLossPrice": "n/a", "stop_loss": 1.2, "take_profit": "1.4",
      "volume": 2})"));
  QCOMPARE(o.stopLossPrice, std::optional<double>(1.2));
  QCOMPARE(o.takeProfitPrice, std::optional<double>(1.4));
  QCOMPARE(o.lots, 2.0);
}

// The size of the number tells seconds from milliseconds: 1700000000 is multiplied by 1,000, while
// 1700000000000 stays as it is. Position dates differ, as they take any number as milliseconds.
void ForexRecordsTest::tickTime_data() {
  QTest::addColumn<QByteArray>("raw");
  QTest::addColumn<qint64>("ms");  // -1 for none
  QTest::newRow("seconds") << QByteArray(R"({"timestamp": 1700000000})") << 1'700'000'000'000LL;
  QTest::newRow("milliseconds") << QByteArray(R"({"timestamp": 1700000000000})") << 1'700'000'000'000LL;
  // The fraction is cut before scaling; scaling first would give 1,700,000,000,900.
  QTest::newRow("real seconds") << QByteArray(R"({"timestamp": 1700000000.9})") << 1'700'000'000'000LL;
  QTest::newRow("iso time") << QByteArray(R"({"time": "2023-11-14T22:13:20Z"})") << 1'700'000'000'000LL;
  // Whole-number text is read by the same rule as a number, but text with a decimal point gives
  // none.
  QTest::newRow("integral text") << QByteArray(R"({"time": "1700000000"})") << 1'700'000'000'000LL;
  QTest::newRow("unreadable updatedAt") << QByteArray(R"({"updatedAt": "abc"})") << qint64(-1);
  QTest::newRow("decimal text") << QByteArray(R"({"time": "1700000000.5"})") << qint64(-1);
  QTest::newRow("missing") << QByteArray(R"({})") << qint64(-1);
}

void ForexRecordsTest::tickTime() {
  QFETCH(QByteArray, raw);
  QFETCH(qint64, ms);
  QCOMPARE(ForexPriceTick::fromJson(json::parse(raw), "rest").timestamp.value_or(-1), ms);
}

// The second argument names the source only when the JSON does not: "provider" replaces "rest"
// with "lp". An unreadable ask gives none and leaves the other prices usable.
void ForexRecordsTest::tickAliasesAndSource() {
  const auto t = ForexPriceTick::fromJson(obj(R"({"symbol": "EURUSD", "last": "1.08", "bid": 1.079, "ask": "x",
      "change_percent": 0.5})"),
                                          "websocket");
  QCOMPARE(t.price, 1.08);
  QCOMPARE(t.bid, std::optional<double>(1.079));
  QVERIFY(!t.ask);
  QCOMPARE(t.changePercent, std::optional<double>(0.5));
  QCOMPARE(t.source, QStringLiteral("websocket"));
  QCOMPARE(ForexPriceTick::fromJson(obj(R"({"provider": "lp"})"), "rest").source, QStringLiteral("lp"));
  QCOMPARE(ForexPriceTick::fromJson(obj(R"({"close": 2})"), "cache").price, 2.0);
}

void ForexRecordsTest::tickRoundTrip() {
  const auto t = ForexPriceTick::fromJson(obj(R"({"symbol": "XAUUSD", "price": 2350.1, "bid": 2350, "ask": 2350.2,
      "spread": 0.2, "change": -3, "changePercent": -0.1, "high": 2360, "low": 2340, "volume": null,
      "timestamp": 1700000000123, "source": "lp"})"),
                                          "rest");
  const Json written = t.toJson();
  const auto keys = test::jsonKeys(written);
  const std::vector<std::string> expected = {"symbol",        "price", "bid", "ask",    "spread",    "change",
                                             "changePercent", "high",  "low", "volume", "timestamp", "source"};
  QCOMPARE(keys, expected);
  // Passing "cache" while expecting "lp" shows that the source was read back from the JSON and not
  // taken from the argument.
  const auto back = ForexPriceTick::fromJson(json::parse(written.dump()), "cache");
  QCOMPARE(back.symbol, t.symbol);
  QCOMPARE(back.price, t.price);
  QCOMPARE(back.bid, t.bid);
  QCOMPARE(back.ask, t.ask);
  QCOMPARE(back.spread, t.spread);
  QCOMPARE(back.change, t.change);
  QCOMPARE(back.changePercent, t.changePercent);
  QCOMPARE(back.high, t.high);
  QCOMPARE(back.low, t.low);
  QCOMPARE(back.volume, t.volume);
  // A time already in milliseconds must not be scaled again, and its last three digits must
  // survive.
  QCOMPARE(back.timestamp, std::optional<qint64>(1'700'000'000'123LL));
  QCOMPARE(back.source, QStringLiteral("lp"));
}

// Only real numbers count as a precision: the text "4" is passed over for "digits", and with
// neither the result is 5. A fraction is cut, so 3.9 gives 3. The display name falls back from
// "displayName" to "name" to the symbol, and is empty when there is none.
void ForexRecordsTest::marketPrecisionAndName_data() {
  QTest::addColumn<QByteArray>("raw");
  QTest::addColumn<qint64>("precision");
  QTest::addColumn<QString>("displayName");
  QTest::newRow("text precision defers to digits")
      << QByteArray(R"({"symbol": "EURUSD", "precision": "4", "digits": 3, "displayName": "Euro"})") << qint64(3)
      << "Euro";
  QTest::newRow("neither a number") << QByteArray(R"({"symbol": "EURUSD", "precision": "4", "name": "EUR/USD"})")
                                    << qint64(5) << "EUR/USD";
  QTest::newRow("real precision") << QByteArray(R"({"symbol": "USDJPY", "precision": 3.9})") << qint64(3) << "USDJPY";
  QTest::newRow("empty") << QByteArray(R"({})") << qint64(5) << "";
}

void ForexRecordsTest::marketPrecisionAndName() {
  QFETCH(QByteArray, raw);
  QFETCH(qint64, precision);
  QFETCH(QString, displayName);
  const auto m = ForexMarket::fromJson(json::parse(raw));
  QCOMPARE(m.precision, precision);
  QCOMPARE(m.displayName, displayName);
  QCOMPARE(m.status, QStringLiteral("ACTIVE"));
}

// The market is open when either key says so, which is why a false "isOpen" does not outweigh
// "is_open": "true". Accepted are the flag true, the number 1 and the text "true" in any case; 2
// and "yes" leave it closed.
void ForexRecordsTest::marketStatusOpen_data() {
  QTest::addColumn<QByteArray>("raw");
  QTest::addColumn<bool>("open");
  QTest::newRow("TRUE text") << QByteArray(R"({"isOpen": "TRUE"})") << true;
  QTest::newRow("is_open 1") << QByteArray(R"({"is_open": 1})") << true;
  QTest::newRow("flag") << QByteArray(R"({"isOpen": true})") << true;
  QTest::newRow("false then true") << QByteArray(R"({"isOpen": false, "is_open": "true"})") << true;
  QTest::newRow("neither key") << QByteArray(R"({})") << false;
  QTest::newRow("number 2") << QByteArray(R"({"isOpen": 2})") << false;
  QTest::newRow("yes") << QByteArray(R"({"isOpen": "yes"})") << false;
}

void ForexRecordsTest::marketStatusOpen() {
  QFETCH(QByteArray, raw);
  QFETCH(bool, open);
  QCOMPARE(ForexMarketStatus::fromJson(json::parse(raw)).isOpen, open);
}

void ForexRecordsTest::marketStatusDates() {
  // The first date is in seconds and the second in milliseconds, and both give the same instant,
  // 2023-11-14 22:13:20 UTC.
  const auto s = ForexMarketStatus::fromJson(
      obj(R"({"nextOpen": 1700000000, "next_close": 1700000000000, "timezone": "America/New_York"})"));
  QCOMPARE(s.nextOpen, std::optional(QDateTime(QDate(2023, 11, 14), QTime(22, 13, 20), Qt::UTC)));
  // These dates are kept in UTC, while position dates made from numbers are local. Equality above
  // does not see that difference.
  QCOMPARE(s.nextOpen->timeSpec(), Qt::UTC);
  QCOMPARE(s.nextClose->toMSecsSinceEpoch(), 1'700'000'000'000LL);
  QCOMPARE(s.timezone, QStringLiteral("America/New_York"));
  const auto iso = ForexMarketStatus::fromJson(obj(R"({"next_open": "2024-03-01T10:00:00Z", "nextClose": "x"})"));
  QCOMPARE(iso.nextOpen->toMSecsSinceEpoch(), 1'709'287'200'000LL);
  QVERIFY(!iso.nextClose);
  QCOMPARE(ForexMarketStatus::fromJson(obj("{}")).timezone, QStringLiteral("UTC"));
}

namespace {

// As text, none (null) and 0 differ, and one comparison covers each field that toJson writes. A
// field that toJson leaves out would go unnoticed here.
QStringList dumped(const QList<ForexPosition>& positions) {
  QStringList out;
  for (const ForexPosition& p : positions) out.append(QString::fromStdString(p.toJson().dump()));
  return out;
}

}  // namespace

// The second column is the number of records expected from the lenient reader. It is 0 both for
// valid JSON without a usable list and for broken JSON, since an error anywhere discards the whole
// answer.
void ForexRecordsTest::positionsAnswerReadStraightIntoRecords_data() {
  QTest::addColumn<QByteArray>("body");
  QTest::addColumn<int>("rows");
  // "comment" is not among the keys a position writes, so this sample also makes the readers skip
  // a field they do not use.
  const QByteArray one = R"({"id":"p1","accountId":"a1","symbol":"EURUSD","side":"BUY","lots":0.1,)"
                         R"("entryPrice":1.1,"currentPrice":1.2,"profit":1.25,"swap":-0.1,"commission":-0.5,)"
                         R"("stopLoss":1.05,"takeProfit":null,"openedAt":"2024-01-15T10:00:00.000Z",)"
                         R"("status":"OPEN","leverage":100,"comment":"from the desktop"})";
  QTest::newRow("a list") << "[" + one + "," + one + "]" << 2;
  QTest::newRow("under data") << R"({"data":[)" + one + "]}" << 1;
  // "positions" wins although "data" comes first in the text: it holds one item and "data" two, so
  // the count of 1 tells them apart.
  QTest::newRow("positions before data") << R"({"data":[)" + one + R"(,{}],"positions":[)" + one + "]}" << 1;
  QTest::newRow("positions not a list") << R"({"positions":{"id":"x"},"data":[)" + one + "]}" << 1;
  QTest::newRow("positions null") << R"({"positions":null,"data":[)" + one + "]}" << 1;
  // With a repeated key the last value counts, as in a fully parsed object. A reader that fills
  // records as it goes must drop those of the first list, here one, and keep the two of the
  // second.
  QTest::newRow("a key sent twice: the last") << R"({"data":[)" + one + R"(],"data":[{},{}]})" << 2;
  // The later number leaves no list at all, so the record already read must go too.
  QTest::newRow("a list replaced by a number") << R"({"data":[)" + one + R"(],"data":5})" << 0;
  QTest::newRow("no list") << QByteArray(R"({"total":3,"rows":[{"id":"p"}]})") << 0;
  // Of the seven items only the last is an object directly in the list; the one inside the nested
  // list does not count.
  QTest::newRow("items that are not objects") << QByteArray(R"([1,"x",null,true,[],[{"id":"in"}],{"id":"p"}])") << 1;
  // An object without any known field still gives a record, filled with defaults.
  QTest::newRow("empty and missing fields") << QByteArray(R"([{},{"id":""},{"symbol":"GBPUSD"}])") << 3;
  QTest::newRow("wrong types")
      << QByteArray(
             R"([{"id":5,"symbol":true,"side":false,"lots":"0.5","entryPrice":"abc","currentPrice":" 1.5 ","leverage":"100",)"
             R"("openedAt":1700000000,"closedAt":"","status":7,"swap":"1e3","accountId":12.5}])")
      << 1;
  QTest::newRow("aliases and a closed position")
      << QByteArray(
             R"([{"id":"c","account_id":"a","volume":2,"openPrice":1.5,"closePrice":1.4,"side":"SELL","symbol":"EURUSD",)"
             R"("closed_at":"2024-02-01T00:00:00Z","status":"OPEN","realized_pnl":0,"unrealized_pnl":3}])")
      << 1;
  // A later null replaces an earlier value, so the lots must not stay at 1.
  QTest::newRow("a field sent twice: its last value")
      << QByteArray(R"([{"id":"a","lots":1,"id":"b","lots":null}])") << 1;
  // These are limits of number reading: negative zeros, 1e-400, which is too small for a double
  // but no error, the largest unsigned and the smallest signed 64-bit integer, and exponents. The
  // leading digits and signs must come out alike in both readers.
  QTest::newRow("large and odd numbers")
      << QByteArray(
             R"([{"id":"n","lots":1e308,"entryPrice":-0,"currentPrice":-0.0,"swap":1e-400,"commission":18446744073709551615,)"
             R"("leverage":-9223372036854775808,"profit":123.456e-2,"stopLoss":1E2,"takeProfit":0.1}])")
      << 1;
  // An integer too long for 64 bits is no error; only a number beyond the range of a double, as in
  // the 1e400 row, is one.
  QTest::newRow("an integer beyond 64 bits")
      << QByteArray(R"([{"id":"b","lots":123456789012345678901234567890}])") << 1;
  QTest::newRow("an integer beyond 64 bits unused")
      << QByteArray(R"([{"id":"b","ticket":-99999999999999999999}])") << 1;
  QTest::newRow("leverage beyond 64 bits") << QByteArray(R"([{"id":"l","leverage":1e20}])") << 1;
  QTest::newRow("a number out of range") << QByteArray(R"([{"id":"o","lots":1e400}])") << 0;
  // Skipped values are still checked: an overflow in a field no record uses refuses the answer as
  // well.
  QTest::newRow("out of range where unused") << QByteArray(R"([{"id":"o","ticket":-1e400}])") << 0;
  QTest::newRow("escapes")
      << QByteArray(
             R"([{"id":"p\u00e9\n\"q\"","symbol":"EUR\/USD","side":"\u0042UY","status":"\ud83d\ude00","comment":"\t\\"}])")
      << 1;
  QTest::newRow("escaped keys") << QByteArray(R"([{"\u0069d":"p1","s\u0079mbol":"EURUSD","\u0022x":1}])") << 1;
  // Half of a surrogate pair is not a character, so the text is invalid, and the next row asks the
  // same of an unused field.
  QTest::newRow("a lone surrogate") << QByteArray(R"([{"id":"\ud800"}])") << 0;
  QTest::newRow("a lone low surrogate where unused") << QByteArray(R"([{"id":"p","note":"\udc00"}])") << 0;
  QTest::newRow("an odd escape") << QByteArray(R"([{"id":"\x41"}])") << 0;
  QTest::newRow("a list in a position's field") << QByteArray(R"([{"id":["p"],"lots":{"v":1}}])") << 1;
  // Skipping an unused value has to follow its nesting, or an inner brace would end the position
  // too early.
  QTest::newRow("nesting where unused") << QByteArray(R"([{"id":"p","meta":{"a":[1,{"b":null,"c":[true]}]}}])") << 1;
  // Half an answer gives nothing, not the part that could be read.
  QTest::newRow("cut off") << "[" + one.left(one.size() / 2) << 0;
  // The brace lies inside a text, so the first item is the text "i{d" and the colon after it is an
  // error. Taking that brace for the start of an object would yield a false record.
  QTest::newRow("a colon after a list item") << QByteArray(R"({"data":["i{d":"p1","x":1},{"id":"p2"}]})") << 0;
  QTest::newRow("a colon after a number") << QByteArray(R"([{"id":"p","lots":1:2}])") << 0;
  // In this and the next rows a readable id comes before the error, and it must still not yield a
  // record.
  QTest::newRow("a comma too many") << QByteArray(R"([{"id":"p"},])") << 0;
  QTest::newRow("a comma too many inside") << QByteArray(R"([{"id":"p","x":[1,],"y":2}])") << 0;
  QTest::newRow("no colon where unused") << QByteArray(R"([{"id":"p","x" 1}])") << 0;
  QTest::newRow("a bad word where unused") << QByteArray(R"([{"id":"p","x":tru}])") << 0;
  QTest::newRow("a bad number where unused") << QByteArray(R"([{"id":"p","x":01}])") << 0;
  // The list itself is complete, so a reader that stops at its closing bracket would miss the
  // error after it.
  QTest::newRow("more after the answer") << QByteArray(R"([{"id":"p"}] [])") << 0;
  QTest::newRow("text after the answer") << QByteArray(R"({"data":[{"id":"p"}]} x)") << 0;
  QTest::newRow("white space around") << QByteArray(" \n [ {\"id\" : \"p\" } ] \r\n\t") << 1;
  // The three bytes of a UTF-8 byte order mark are skipped at the start.
  QTest::newRow("a byte order mark") << QByteArray("\xEF\xBB\xBF[{\"id\":\"p\"}]") << 1;
  QTest::newRow("NaN") << QByteArray(R"([{"id":"p","lots":NaN}])") << 0;
  QTest::newRow("a comment") << QByteArray("[/* x */{\"id\":\"p\"}]") << 0;
  QTest::newRow("a control character in a text") << QByteArray("[{\"id\":\"p\x01\"}]") << 0;
  QTest::newRow("a line break in a text") << QByteArray("[{\"id\":\"p\nq\"}]") << 0;
  // 0xC3 opens a two-byte character, but 0x28 cannot continue one.
  QTest::newRow("bytes that are not UTF-8") << QByteArray("[{\"id\":\"p\xC3\x28\"}]") << 0;
  QTest::newRow("a lone text") << QByteArray(R"("positions")") << 0;
  QTest::newRow("a lone number") << QByteArray("5") << 0;
  QTest::newRow("null") << QByteArray("null") << 0;
  QTest::newRow("empty") << QByteArray() << 0;
  QTest::newRow("only white space") << QByteArray("  ") << 0;
  QTest::newRow("not JSON") << QByteArray("<html>busy</html>") << 0;
}

// Exactly the records of the whole answer parsed first, whether the body has room
// past its end or is copied.
void ForexRecordsTest::positionsAnswerReadStraightIntoRecords() {
  QFETCH(QByteArray, body);
  QFETCH(int, rows);
  const QStringList lenient = dumped(readPositionsAnswerLeniently(std::string_view(body.constData(), body.size())));
  // The count is checked first, because two readers that both wrongly gave nothing would still
  // agree.
  QCOMPARE(lenient.size(), rows);
  QCOMPARE(dumped(readPositionsAnswer(body)), lenient);
  // Allocating 128 bytes more and then shrinking the size leaves the capacity in place, so this
  // array has the same content as the body but spare room behind it.
  QByteArray roomy(body.size() + 128, ' ');
  roomy.resize(body.size());
  std::copy(body.cbegin(), body.cend(), roomy.begin());
  // Guards the setup: without the spare room the last comparison would no longer cover the case it
  // is meant for.
  QVERIFY(roomy.capacity() >= body.size() + 64);
  QCOMPARE(dumped(readPositionsAnswer(roomy)), lenient);
}
