/*
 * Checks the calculations behind a forex account: symbol classes, market hours, margin, equity,
 * profit of closed positions and contract sizes. Most tests read their cases from a data table,
 * where an empty optional stands for an unknown value and must stay distinct from 0. Whatever
 * depends on time takes a ManualClock, so results do not vary with the day the tests run. Currency
 * conversion is passed in as a function, which lets the tests control the rates and see which
 * currency was asked for. The last three tests drive the request gate, which runs one asynchronous
 * action at a time.
 */
#include "features/forex/forex_calculations_test.h"

#include <QSignalSpy>
#include <QTest>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "core/time/clock.h"
#include "core/utils/forex_market_hours.h"
#include "core/utils/symbol_text.h"
#include "features/forex/data/models/forex_position.h"
#include "features/forex/presentation/utils/closed_pnl.h"
#include "features/forex/presentation/utils/forex_equity.h"
#include "features/forex/presentation/utils/forex_margin_calculator.h"
#include "features/forex/presentation/utils/forex_request_gate.h"
#include "support/optional_metatypes.h"
#include "support/test_support.h"

using namespace qv;

namespace {

using test::kNaN;
using OptDouble = std::optional<double>;

// Built explicitly in UTC, so the market hour cases do not shift with the time zone of the
// machine.
qint64 utcMs(int year, int month, int day, int hour, int minute) {
  return QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::UTC).toMSecsSinceEpoch();
}

}  // namespace

// Case and separators are ignored. BTC or ETH anywhere in the symbol is enough, whereas other
// known coins also need a dollar quote: DOGEUSD is crypto, SOLEUR is not.
void ForexCalculationsTest::cryptoSymbols_data() {
  QTest::addColumn<QString>("symbol");
  QTest::addColumn<bool>("crypto");
  QTest::newRow("sol/usdt") << "sol/usdt" << true;
  QTest::newRow("DOGEUSD") << "DOGEUSD" << true;
  QTest::newRow("WBTC-EUR contains BTC") << "WBTC-EUR" << true;
  QTest::newRow("eth_eur contains ETH") << "eth_eur" << true;
  QTest::newRow("op usd with blank") << "op usd" << true;
  QTest::newRow("unknown base") << "FOOUSD" << false;
  QTest::newRow("known base, other quote") << "SOLEUR" << false;
  QTest::newRow("XAUUSD") << "XAUUSD" << false;
  QTest::newRow("EURUSD") << "EURUSD" << false;
}

void ForexCalculationsTest::cryptoSymbols() {
  QFETCH(QString, symbol);
  QFETCH(bool, crypto);
  QCOMPARE(ForexMarketHours::isCryptoSymbol(symbol), crypto);
}

// Metals quoted in dollars count as pairs; indices, crypto and an empty symbol do not.
void ForexCalculationsTest::fxPairSymbols_data() {
  QTest::addColumn<QString>("symbol");
  QTest::addColumn<bool>("pair");
  QTest::newRow("EUR/USD") << "EUR/USD" << true;
  QTest::newRow("xau_usd") << "xau_usd" << true;
  QTest::newRow("US30") << "US30" << false;
  QTest::newRow("NAS100") << "NAS100" << false;
  QTest::newRow("BTCUSDT") << "BTCUSDT" << false;
  QTest::newRow("empty") << "" << false;
}

void ForexCalculationsTest::fxPairSymbols() {
  QFETCH(QString, symbol);
  QFETCH(bool, pair);
  QCOMPARE(ForexMarketHours::isFxPairSymbol(symbol), pair);
}

void ForexCalculationsTest::marketHours_data() {
  // 2026-12-11 is a Friday.
  QTest::addColumn<qint64>("nowMs");
  QTest::addColumn<bool>("open");
  // The week closes on Friday at 22:00 UTC and reopens on Sunday at 22:00 UTC. Both edges are
  // tested with the minute before, and the closing minute itself already counts as closed.
  QTest::newRow("Friday 21:59") << utcMs(2026, 12, 11, 21, 59) << true;
  QTest::newRow("Friday 22:00") << utcMs(2026, 12, 11, 22, 0) << false;
  QTest::newRow("Saturday 00:00") << utcMs(2026, 12, 12, 0, 0) << false;
  QTest::newRow("Saturday 23:59") << utcMs(2026, 12, 12, 23, 59) << false;
  QTest::newRow("Sunday 21:59") << utcMs(2026, 12, 13, 21, 59) << false;
  QTest::newRow("Sunday 22:00") << utcMs(2026, 12, 13, 22, 0) << true;
  QTest::newRow("Monday 00:00") << utcMs(2026, 12, 14, 0, 0) << true;
  QTest::newRow("Thursday 23:59") << utcMs(2026, 12, 10, 23, 59) << true;
}

void ForexCalculationsTest::marketHours() {
  QFETCH(qint64, nowMs);
  QFETCH(bool, open);
  ManualClock clock(nowMs);
  QCOMPARE(ForexMarketHours::isForexLikelyOpenUtc(clock), open);
}

// On a weekend, ticks are still taken as live for crypto and for indices, but not for currency
// pairs or metals.
void ForexCalculationsTest::liveRetailTickOnSaturday_data() {
  QTest::addColumn<QString>("symbol");
  QTest::addColumn<bool>("live");
  QTest::newRow("BTCUSD") << "BTCUSD" << true;
  QTest::newRow("US30") << "US30" << true;
  QTest::newRow("EURUSD") << "EURUSD" << false;
  QTest::newRow("XAUUSD") << "XAUUSD" << false;
}

void ForexCalculationsTest::liveRetailTickOnSaturday() {
  QFETCH(QString, symbol);
  QFETCH(bool, live);
  ManualClock saturday(utcMs(2026, 12, 12, 12, 0));
  QCOMPARE(ForexMarketHours::useLiveRetailTick(symbol, saturday), live);
  // On a weekday each of these symbols is live, which shows that the Saturday result comes from
  // the clock and not from the symbol alone.
  ManualClock tuesday(utcMs(2026, 12, 15, 12, 0));
  QVERIFY(ForexMarketHours::useLiveRetailTick(symbol, tuesday));
}

// The margin is lots × contract × price × rate / leverage, without the price when the base is USD.
// EURUSD: 0.1 × 100000 × 1.1 / 100 = 110. An unknown rate gives no margin, while a zero or invalid
// size gives 0.
void ForexCalculationsTest::requiredMargin_data() {
  QTest::addColumn<int>("leverage");
  QTest::addColumn<QString>("symbol");
  QTest::addColumn<OptDouble>("quoteRate");  // the margin currency's rate to the account's; none unknown
  QTest::addColumn<double>("contract");
  QTest::addColumn<double>("lots");
  QTest::addColumn<double>("price");
  QTest::addColumn<OptDouble>("margin");
  // The base is already in dollars: 100000 / 100 = 1000. The next row changes the price to 2.0 and
  // must give the same.
  QTest::newRow("USD base ignores price")
      << 100 << "USDJPY" << OptDouble(1) << 100000.0 << 1.0 << 151.2 << OptDouble(1000);
  QTest::newRow("USD base, other price") << 100 << "usd/jpy" << OptDouble(1) << 100000.0 << 1.0 << 2.0
                                         << OptDouble(1000);
  QTest::newRow("EURUSD 0.1 at 1.1") << 100 << "EURUSD" << OptDouble(1) << 100000.0 << 0.1 << 1.1 << OptDouble(110);
  // 100000 × 160 / 150 / 100 = 1066.666…, expected as 1066.67, so the result has to come back
  // rounded to two decimals.
  QTest::newRow("EURJPY with USDJPY") << 100 << "EURJPY" << OptDouble(1 / 150.0) << 100000.0 << 1.0 << 160.0
                                      << OptDouble(1066.67);
  QTest::newRow("EURGBP with GBPUSD") << 100 << "EURGBP" << OptDouble(1.27044) << 100000.0 << 1.0 << 0.85582
                                      << OptDouble(1087.27);
  QTest::newRow("EURCHF with USDCHF") << 100 << "EUR/CHF" << OptDouble(1 / 0.88205) << 100000.0 << 1.0 << 0.96185
                                      << OptDouble(1090.47);
  QTest::newRow("EURJPY without a rate") << 100 << "EURJPY" << OptDouble() << 100000.0 << 1.0 << 160.0 << OptDouble();
  // A rate of 0 counts as unknown. Multiplying by it would report a margin of 0, as if the trade
  // needed no funds.
  QTest::newRow("EURJPY zero rate") << 100 << "EUR/JPY" << OptDouble(0) << 100000.0 << 1.0 << 160.0 << OptDouble();
  QTest::newRow("gold, no conversion") << 200 << "XAUUSD" << OptDouble(1) << 100.0 << 0.5 << 2000.0 << OptDouble(500);
  QTest::newRow("index, quote USD") << 10 << "US30" << OptDouble(1) << 1.0 << 2.0 << 39000.0 << OptDouble(7800);
  QTest::newRow("0 lots") << 100 << "EURUSD" << OptDouble(1) << 100000.0 << 0.0 << 1.1 << OptDouble(0);
  // No lots need no margin whatever the rate, so a missing rate must not turn this 0 into an
  // unknown.
  QTest::newRow("0 lots, no rate") << 100 << "EURGBP" << OptDouble() << 100000.0 << 0.0 << 0.85 << OptDouble(0);
  QTest::newRow("0 price") << 100 << "EURUSD" << OptDouble(1) << 100000.0 << 1.0 << 0.0 << OptDouble(0);
  // Leverage is the divisor, so 0 has to be caught before the division.
  QTest::newRow("0 leverage") << 0 << "EURUSD" << OptDouble(1) << 100000.0 << 1.0 << 1.1 << OptDouble(0);
  QTest::newRow("0 contract") << 100 << "EURUSD" << OptDouble(1) << 0.0 << 1.0 << 1.1 << OptDouble(0);
  QTest::newRow("NaN lots") << 100 << "EURUSD" << OptDouble(1) << 100000.0 << kNaN << 1.1 << OptDouble(0);
}

void ForexCalculationsTest::requiredMargin() {
  QFETCH(int, leverage);
  QFETCH(QString, symbol);
  QFETCH(OptDouble, quoteRate);
  QFETCH(double, contract);
  QFETCH(double, lots);
  QFETCH(double, price);
  QFETCH(OptDouble, margin);
  // The rate asked for is the margin's currency: US dollars for a USD-based pair,
  // else the quote.
  const QString normal = normalizeForexSymbol(symbol);
  // Symbols that are not six characters long, such as US30, are taken as quoted in dollars.
  const QString expected = normal.startsWith(u"USD") || normal.size() != 6 ? QStringLiteral("USD") : normal.right(3);
  QStringList asked;
  // Returns the row's rate whichever currency is asked for, so a wrong currency would not show in
  // the margin. That is why the requests are recorded and checked separately.
  const ForexCurrencyRate toAccount = [&](const QString& currency) {
    asked.append(currency);
    return quoteRate;
  };
  QCOMPARE(ForexMarginCalculator::calculate(leverage, symbol, toAccount, contract, lots, price), margin);
  // If no rate was requested, the list is empty and this check passes.
  for (const QString& currency : asked) QCOMPARE(currency, expected);
}

// Equity is balance plus bonus, credit and floating profit: 1000 + 50 + 20 − 70 = 1000. Negative
// or NaN credit and a profit that is not finite are left out, but a negative balance is kept.
void ForexCalculationsTest::equity_data() {
  QTest::addColumn<double>("balance");
  QTest::addColumn<OptDouble>("bonus");
  QTest::addColumn<OptDouble>("credit");
  QTest::addColumn<double>("floating");
  QTest::addColumn<double>("equity");
  QTest::newRow("negative credit, NaN profit") << 1000.0 << OptDouble(50) << OptDouble(-20) << kNaN << 1050.0;
  QTest::newRow("all positive") << 1000.0 << OptDouble(50) << OptDouble(20) << -70.0 << 1000.0;
  QTest::newRow("none given") << 1000.0 << OptDouble() << OptDouble() << 12.5 << 1012.5;
  QTest::newRow("negative balance kept") << -300.0 << OptDouble() << OptDouble(kNaN) << 0.0 << -300.0;
  QTest::newRow("infinite profit ignored") << 10.0 << OptDouble() << OptDouble() << qInf() << 10.0;
}

void ForexCalculationsTest::equity() {
  QFETCH(double, balance);
  QFETCH(OptDouble, bonus);
  QFETCH(OptDouble, credit);
  QFETCH(double, floating);
  QFETCH(double, equity);
  QCOMPARE(forexEquity(balance, bonus, credit, floating), equity);
}

// The level is equity / margin × 100, so 500 on 1000 is 50. There is none for a margin of 0 or
// less, for a NaN equity or above 99999: 1000 / 0.01 × 100 is 10 million. Negative equity still
// gives a level.
void ForexCalculationsTest::marginLevel_data() {
  QTest::addColumn<double>("equity");
  QTest::addColumn<double>("margin");
  QTest::addColumn<OptDouble>("level");
  QTest::newRow("margin 0") << 1000.0 << 0.0 << OptDouble();
  QTest::newRow("margin 10") << 1000.0 << 10.0 << OptDouble(10000);
  QTest::newRow("margin 0.01 -> above 99999") << 1000.0 << 0.01 << OptDouble();
  QTest::newRow("exactly 99999") << 99999.0 << 100.0 << OptDouble(99999);
  QTest::newRow("half") << 500.0 << 1000.0 << OptDouble(50);
  QTest::newRow("negative equity") << -100.0 << 1000.0 << OptDouble(-10);
  QTest::newRow("negative margin") << 1000.0 << -5.0 << OptDouble();
  QTest::newRow("NaN equity") << kNaN << 100.0 << OptDouble();
}

void ForexCalculationsTest::marginLevel() {
  QFETCH(double, equity);
  QFETCH(double, margin);
  QFETCH(OptDouble, level);
  QCOMPARE(forexMarginLevel(equity, margin), level);
}

// The result is (exit − entry) × lots × contract size, negated for a sell. The lower-case sell
// rises by 0.005, so it loses 0.005 × 0.1 × 100000 = 50. A zero entry, exit or lot size means the
// data is missing and gives 0.
void ForexCalculationsTest::closedPnl_data() {
  QTest::addColumn<QString>("side");
  QTest::addColumn<QString>("symbol");
  QTest::addColumn<double>("entry");
  QTest::addColumn<double>("exit");
  QTest::addColumn<double>("lots");
  QTest::addColumn<double>("pnl");
  QTest::newRow("buy EURUSD") << "BUY"
                              << "EURUSD" << 1.2 << 1.21 << 1.0 << 1000.0;
  QTest::newRow("sell lower case") << "sell"
                                   << "EURUSD" << 1.1 << 1.105 << 0.1 << -50.0;
  QTest::newRow("sell gold") << "SELL"
                             << "XAUUSD" << 2000.0 << 1990.0 << 0.5 << 500.0;
  // Crypto has a contract size of 1, so 1000 × 0.1 = 100, not the 100000-fold of a currency pair.
  QTest::newRow("buy BTCUSD contract 1") << "BUY"
                                         << "BTCUSD" << 60000.0 << 61000.0 << 0.1 << 100.0;
  QTest::newRow("equal prices") << "BUY"
                                << "EURUSD" << 1.1 << 1.1 << 1.0 << 0.0;
  QTest::newRow("no entry") << "BUY"
                            << "EURUSD" << 0.0 << 1.1 << 1.0 << 0.0;
  QTest::newRow("no exit") << "BUY"
                           << "EURUSD" << 1.1 << 0.0 << 1.0 << 0.0;
  QTest::newRow("no lots") << "BUY"
                           << "EURUSD" << 1.1 << 1.2 << 0.0 << 0.0;
}

void ForexCalculationsTest::closedPnl() {
  QFETCH(QString, side);
  QFETCH(QString, symbol);
  QFETCH(double, entry);
  QFETCH(double, exit);
  QFETCH(double, lots);
  QFETCH(double, pnl);
  const double got = computeClosedPnl(side, symbol, entry, exit, lots);
  // Differences such as 1.21 − 1.2 are not exact in binary, hence the tolerance. Seventeen digits
  // are enough to print a double without loss when it fails.
  QVERIFY2(std::fabs(got - pnl) < 1e-6, qPrintable(QString::number(got, 'g', 17)));
}

// Both FILLED and CLOSED count as closed, whatever their case and surrounding blanks, provided the
// position has a symbol and a lot size above 0.
void ForexCalculationsTest::historyClosedPositions_data() {
  QTest::addColumn<QString>("status");
  QTest::addColumn<QString>("symbol");
  QTest::addColumn<double>("lots");
  QTest::addColumn<bool>("listed");
  QTest::newRow("filled, 0 lots") << "FILLED"
                                  << "EURUSD" << 0.0 << false;
  QTest::newRow("closed, blank symbol") << "closed"
                                        << " " << 0.5 << false;
  QTest::newRow("filled with blank") << "filled "
                                     << "EURUSD" << 0.5 << true;
  QTest::newRow("closed") << "CLOSED"
                          << "XAUUSD" << 0.1 << true;
  QTest::newRow("open") << "OPEN"
                        << "EURUSD" << 0.5 << false;
  QTest::newRow("cancelled") << "Cancelled"
                             << "EURUSD" << 0.5 << false;
  QTest::newRow("rejected") << "REJECTED"
                            << "EURUSD" << 0.5 << false;
}

void ForexCalculationsTest::historyClosedPositions() {
  QFETCH(QString, status);
  QFETCH(QString, symbol);
  QFETCH(double, lots);
  QFETCH(bool, listed);
  ForexPosition p;
  p.status = status;
  p.symbol = symbol;
  p.lots = lots;
  QCOMPARE(isHistoryClosedPosition(p), listed);
}

// A nonzero profit from the server is used as it is. Otherwise the profit is worked out from the
// entry of 1.2 and the exit price, or the current price when there is no exit, and converted into
// the account's currency.
void ForexCalculationsTest::displayClosedPnl_data() {
  QTest::addColumn<QString>("symbol");
  QTest::addColumn<OptDouble>("profit");
  QTest::addColumn<OptDouble>("exit");
  QTest::addColumn<OptDouble>("current");
  QTest::addColumn<double>("lots");
  QTest::addColumn<OptDouble>("gbpRate");  // GBP into the account's dollars; none unknown
  QTest::addColumn<OptDouble>("pnl");
  // The prices alone would give (1.3 − 1.2) × 100000 = 10000, so 12.5 shows that the server's
  // figure wins.
  QTest::newRow("server profit") << "EURUSD" << OptDouble(12.5) << OptDouble(1.3) << OptDouble() << 1.0 << OptDouble()
                                 << OptDouble(12.5);
  // A server profit of 0 is treated as not filled in: (1.21 − 1.2) × 100000 = 1000.
  QTest::newRow("zero profit, current price")
      << "EURUSD" << OptDouble(0) << OptDouble() << OptDouble(1.21) << 1.0 << OptDouble() << OptDouble(1000);
  QTest::newRow("exit before current") << "EURUSD" << OptDouble() << OptDouble(1.19) << OptDouble(1.21) << 1.0
                                       << OptDouble() << OptDouble(-1000);
  QTest::newRow("no prices, no profit") << "EURUSD" << OptDouble() << OptDouble() << OptDouble() << 1.0 << OptDouble()
                                        << OptDouble(0);
  QTest::newRow("no lots keeps zero profit")
      << "EURUSD" << OptDouble(0) << OptDouble(1.21) << OptDouble() << 0.0 << OptDouble() << OptDouble(0);
  // 1.2 to 1.5: 30 000 yen a lot, at the exit price 1.5 yen a dollar.
  QTest::newRow("USD-based at its exit price")
      << "USDJPY" << OptDouble(0) << OptDouble(1.5) << OptDouble() << 1.0 << OptDouble() << OptDouble(20000);
  // 0.01 × 100000 is 1000 pounds, which at 1.27 make 1270 dollars.
  QTest::newRow("GBP quote at its rate") << "EURGBP" << OptDouble() << OptDouble(1.21) << OptDouble() << 1.0
                                         << OptDouble(1.27) << OptDouble(1270);
  // Without a rate the 1000 pounds must not be shown as dollars, so there is no figure; in the
  // next row the server's own 0 is the fallback.
  QTest::newRow("GBP quote without a rate: none")
      << "EURGBP" << OptDouble() << OptDouble(1.21) << OptDouble() << 1.0 << OptDouble() << OptDouble();
  QTest::newRow("GBP quote without a rate: the server's 0")
      << "EURGBP" << OptDouble(0) << OptDouble(1.21) << OptDouble() << 1.0 << OptDouble() << OptDouble(0);
}

void ForexCalculationsTest::displayClosedPnl() {
  QFETCH(QString, symbol);
  QFETCH(OptDouble, profit);
  QFETCH(OptDouble, exit);
  QFETCH(OptDouble, current);
  QFETCH(double, lots);
  QFETCH(OptDouble, gbpRate);
  QFETCH(OptDouble, pnl);
  ForexPosition p;
  p.symbol = symbol;
  p.side = "BUY";
  p.status = "CLOSED";
  p.entryPrice = 1.2;
  p.lots = lots;
  p.profit = profit;
  p.exitPrice = exit;
  p.currentPrice = current;
  // A dollar account: US dollars count as they are, pounds at `gbpRate`.
  const ForexCurrencyRate toAccount = [&](const QString& currency) -> OptDouble {
    if (currency == u"USD") return 1.0;
    if (currency == u"GBP") return gbpRate;
    // Yen have no rate here, so the USDJPY case can pass only by converting at its own exit price.
    return std::nullopt;
  };
  const OptDouble got = displayClosedPositionPnl(p, toAccount);
  // Checked first, so that the expected value is read below only when it exists.
  QCOMPARE(got.has_value(), pnl.has_value());
  if (got) QVERIFY2(std::fabs(*got - *pnl) < 1e-6, qPrintable(QString::number(*got, 'g', 17)));
}

// Metals have 100, crypto 1 and six-letter pairs 100000; the rest, such as US30, get 1.
void ForexCalculationsTest::defaultContractSize_data() {
  QTest::addColumn<QString>("symbol");
  QTest::addColumn<double>("size");
  QTest::newRow("XAGUSD") << "XAGUSD" << 100.0;
  QTest::newRow("xptusd") << "xptusd" << 100.0;
  QTest::newRow("XPDUSD") << "XPDUSD" << 100.0;
  QTest::newRow("XAU/USD") << "XAU/USD" << 100.0;
  QTest::newRow("ETHUSD") << "ETHUSD" << 1.0;
  QTest::newRow("BTCUSD") << "BTCUSD" << 1.0;
  QTest::newRow("SOLUSD") << "SOLUSD" << 1.0;
  QTest::newRow("LTCUSD") << "LTCUSD" << 1.0;
  QTest::newRow("GBPUSD") << "GBPUSD" << 100000.0;
  // The separator is not stripped for the pair rule, so this symbol of seven characters gets 1,
  // although XAU/USD is still recognised as a metal. Pairs have to be normalised before the call
  // to get 100000.
  QTest::newRow("EUR/USD is not six letters") << "EUR/USD" << 1.0;
  QTest::newRow("US30") << "US30" << 1.0;
}

void ForexCalculationsTest::defaultContractSize() {
  QFETCH(QString, symbol);
  QFETCH(double, size);
  // Inside the class the plain name would find the test method of the same name, so the namespace
  // is needed.
  QCOMPARE(qv::defaultContractSize(symbol), size);
}

void ForexCalculationsTest::symbolNormalisation() {
  QCOMPARE(normalizeForexSymbol(" eur/usd "), QString("EURUSD"));
  QCOMPARE(normalizeForexSymbol("xau_usd\t"), QString("XAUUSD"));
  QVERIFY(sameForexSymbol("EUR-USD", "eurusd"));
  // Normalised symbols must match in full; a shared beginning is not enough.
  QVERIFY(!sameForexSymbol("EURUSD", "EURUSDT"));
}

void ForexCalculationsTest::gateRefusesWhileBusy() {
  ManualClock clock;
  ForexRequestGate gate;
  QSignalSpy busy(&gate, &ForexRequestGate::busyChanged);
  int started = 0;
  // A coroutine lambda reaches its captures through the lambda object, so that object must outlive
  // the suspended task.
  auto slow = [&]() -> QCoro::Task<int> {
    ++started;
    co_await clock.delay(100);
    co_return 7;
  };
  // A QCoro task starts running when it is created, so the action is already waiting on the clock
  // and the gate is busy on the next line.
  auto first = gate.run(slow);
  QVERIFY(gate.busy());
  auto second = test::await(gate.run(slow));
  // The second call is refused rather than queued: it returns nothing, and the count shows that
  // the action was never started again.
  QCOMPARE(second, std::nullopt);
  QCOMPARE(started, 1);
  // Time moves only here; without this step the first task would never finish.
  clock.advance(100);
  QCOMPARE(test::await(std::move(first)), std::optional<int>(7));
  QVERIFY(!gate.busy());
  // One change to busy and one back. The refused call must not add a signal.
  QCOMPARE(busy.size(), 2);
}

void ForexCalculationsTest::gateReopensAfterFailure() {
  ForexRequestGate gate;
  auto failing = []() -> QCoro::Task<int> {
    throw std::runtime_error("refused");
    // Never reached, but it makes the lambda a coroutine. Without it the exception would leave the
    // call itself instead of being carried by the task.
    co_return 0;
  };
  bool threw = false;
  try {
    test::await(gate.run(failing));
  } catch (const std::runtime_error& e) {
    // Comparing the text shows that the action's own error came through the gate unchanged.
    threw = QString(e.what()) == "refused";
  }
  QVERIFY(threw);
  // The gate has to open again on the failure path too, or one refused request would block later
  // ones; the run below proves that it accepts work.
  QVERIFY(!gate.busy());
  auto ok = []() -> QCoro::Task<int> { co_return 3; };
  QCOMPARE(test::await(gate.run(ok)), std::optional<int>(3));
}

// An action without a result reports through a bool whether it ran: false for the refused call,
// true for the one that finished.
void ForexCalculationsTest::gateRunsVoidActions() {
  ManualClock clock;
  ForexRequestGate gate;
  auto action = [&]() -> QCoro::Task<void> { co_await clock.delay(10); };
  auto first = gate.run(action);
  QCOMPARE(test::await(gate.run(action)), false);
  clock.advance(10);
  QCOMPARE(test::await(std::move(first)), true);
  QVERIFY(!gate.busy());
}
