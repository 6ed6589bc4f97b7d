/*
 * Pins down the rules that decide whether an incoming price tick is accepted: the order of bid and
 * ask, the largest jump per symbol and the window for repeats. The first tests call single rules;
 * the later ones mostly go through fxAcceptIncomingTick, which keeps the last accepted quote per
 * symbol in the hash handed in. ManualClock supplies the time, so the window edges at 650 ms and 4
 * s are hit to the millisecond.
 */
#include "features/forex/tick_sanity_rules_test.h"

#include <QTest>
#include <limits>

#include "features/forex/data/services/tick_sanity_rules.h"

using namespace qv;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Builds the tick through fromJson. An empty optional leaves its key out, so a missing bid stays
// distinct from a bid of 0.
ForexPriceTick tick(const QString& symbol, std::optional<double> bid, std::optional<double> ask, double price = 0,
                    const QString& source = QStringLiteral("websocket"), std::optional<double> spread = std::nullopt,
                    std::optional<qint64> timestamp = std::nullopt) {
  Json j{{"symbol", json::toStd(symbol)}, {"price", price}};
  if (bid) j["bid"] = *bid;
  if (ask) j["ask"] = *ask;
  if (spread) j["spread"] = *spread;
  if (timestamp) j["timestamp"] = *timestamp;
  return ForexPriceTick::fromJson(j, source);
}

}  // namespace

// The refused rows put 0 in the out columns because a row needs a value per column; the test
// returns before it reads them.
void TickSanityRulesTest::coercesBidAskMid_data() {
  QTest::addColumn<double>("bid");
  QTest::addColumn<double>("ask");
  QTest::addColumn<double>("price");
  QTest::addColumn<bool>("accepted");
  QTest::addColumn<double>("outBid");
  QTest::addColumn<double>("outAsk");
  QTest::addColumn<double>("outMid");
  QTest::newRow("in order") << 1.1 << 1.2 << 1.15 << true << 1.1 << 1.2 << 1.15;
  QTest::newRow("swapped") << 1.1002 << 1.1000 << 1.1001 << true << 1.1000 << 1.1002 << 1.1001;
  // A price outside bid and ask, 0 included, gives way to the midpoint: (1.0 + 2.0) / 2 = 1.5.
  QTest::newRow("price zero -> midpoint") << 1.0 << 2.0 << 0.0 << true << 1.0 << 2.0 << 1.5;
  QTest::newRow("price above ask -> midpoint") << 1.0 << 2.0 << 3.0 << true << 1.0 << 2.0 << 1.5;
  QTest::newRow("price below bid -> midpoint") << 1.0 << 2.0 << 0.5 << true << 1.0 << 2.0 << 1.5;
  QTest::newRow("bid zero") << 0.0 << 1.0 << 0.5 << false << 0.0 << 0.0 << 0.0;
  QTest::newRow("bid negative") << -1.0 << 1.0 << 0.5 << false << 0.0 << 0.0 << 0.0;
  QTest::newRow("ask zero") << 1.0 << 0.0 << 0.5 << false << 0.0 << 0.0 << 0.0;
  QTest::newRow("infinite ask") << 1.0 << kInf << 1.0 << false << 0.0 << 0.0 << 0.0;
  QTest::newRow("nan price") << 1.0 << 2.0 << kNaN << false << 0.0 << 0.0 << 0.0;
}

void TickSanityRulesTest::coercesBidAskMid() {
  QFETCH(double, bid);
  QFETCH(double, ask);
  QFETCH(double, price);
  QFETCH(bool, accepted);
  const auto out = fxCoerceBidAskMid(bid, ask, price);
  QCOMPARE(out.has_value(), accepted);
  if (!accepted) return;
  QFETCH(double, outBid);
  QFETCH(double, outAsk);
  QFETCH(double, outMid);
  QCOMPARE(out->bid, outBid);
  QCOMPARE(out->ask, outAsk);
  QCOMPARE(out->mid, outMid);
}

// The ratio is a relative move, so 0.025 stands for 2.5%. Lower case, a slash or a dash in the
// symbol must still find the right class.
void TickSanityRulesTest::jumpRatioPerSymbolClass_data() {
  QTest::addColumn<QString>("symbol");
  QTest::addColumn<double>("ratio");
  QTest::newRow("gold") << "XAUUSD" << 0.05;
  QTest::newRow("platinum") << "xpt/usd" << 0.05;
  QTest::newRow("bitcoin") << "BTCUSD" << 0.08;
  QTest::newRow("ether anywhere") << "ETH-EUR" << 0.08;
  QTest::newRow("lira") << "USDTRY" << 0.04;
  QTest::newRow("rand with slash") << "USD/ZAR" << 0.04;
  QTest::newRow("yen") << "USDJPY" << 0.03;
  QTest::newRow("yen cross") << "EURJPY" << 0.03;
  QTest::newRow("major") << "EURUSD" << 0.025;
  QTest::newRow("index") << "US30" << 0.05;
  QTest::newRow("other cfd") << "NAS100" << 0.05;
}

void TickSanityRulesTest::jumpRatioPerSymbolClass() {
  QFETCH(QString, symbol);
  QFETCH(double, ratio);
  QCOMPARE(fxMaxJumpRatioForSymbol(symbol), ratio);
}

void TickSanityRulesTest::refusesJumpsInsideTheWindow_data() {
  QTest::addColumn<QString>("symbol");
  QTest::addColumn<qint64>("age");
  QTest::addColumn<double>("mid");
  QTest::addColumn<bool>("accepted");
  QTest::newRow("3% within 1 s") << "EURUSD" << qint64(1000) << 1.03 << false;
  QTest::newRow("2.4% passes") << "EURUSD" << qint64(1000) << 1.024 << true;
  // The window ends at exactly 4000 ms: one millisecond earlier the same jump is still refused.
  QTest::newRow("3% after 4 s") << "EURUSD" << qint64(4000) << 1.03 << true;
  QTest::newRow("3% at 3.999 s") << "EURUSD" << qint64(3999) << 1.03 << false;
  QTest::newRow("yen 2.9% passes") << "USDJPY" << qint64(1000) << 1.029 << true;
  QTest::newRow("yen 3.5% refused") << "USDJPY" << qint64(1000) << 1.035 << false;
  QTest::newRow("lira 3.9% passes") << "USDTRY" << qint64(1000) << 1.039 << true;
  QTest::newRow("lira 4.5% refused") << "USDTRY" << qint64(1000) << 1.045 << false;
  QTest::newRow("gold 6% refused") << "XAUUSD" << qint64(1000) << 1.06 << false;
  // A fall counts like a rise: from 1.0 to 0.93 is 7%, under the 8% for bitcoin.
  QTest::newRow("bitcoin 7% passes") << "BTCUSD" << qint64(1000) << 0.93 << true;
  QTest::newRow("index 4.9% passes") << "US30" << qint64(1000) << 1.049 << true;
  QTest::newRow("index 5.5% refused") << "US30" << qint64(1000) << 1.055 << false;
  // A quote stamped more than 4 s ahead (the clock moved back) does not arm the check.
  QTest::newRow("last quote in the future") << "EURUSD" << qint64(-5000) << 1.5 << true;
}

void TickSanityRulesTest::refusesJumpsInsideTheWindow() {
  QFETCH(QString, symbol);
  QFETCH(qint64, age);
  QFETCH(double, mid);
  QFETCH(bool, accepted);
  ManualClock clock(1'700'000'010'000LL);
  const FxLastQuote last{1.0, 1.0, 1.0, clock.nowMs() - age};
  const auto out = fxEvaluateAndMergeTick(last, tick(symbol, std::nullopt, std::nullopt, mid), symbol, clock);
  QCOMPARE(out.has_value(), accepted);
  if (accepted) {
    QCOMPARE(out->tick.price, mid);
    // The tick was built with the source websocket, yet this direct call returns unknown;
    // fxAcceptIncomingTick keeps the source, as acceptStepOrdersBidAndAsk shows.
    QCOMPARE(out->tick.source, QString("unknown"));
    QCOMPARE(out->quote.acceptedAtMs, clock.nowMs());
  }
}

// Time counts from the last acceptance: the repeat is dropped at 300 ms and at 300 + 349 = 649 ms,
// and taken at 650 ms.
void TickSanityRulesTest::dropsRedundantQuotesFor650Ms() {
  ManualClock clock;
  QHash<QString, FxLastQuote> quotes;
  const auto same = tick("EURUSD", 1.1000, 1.1002, 1.1001);
  QVERIFY(fxAcceptIncomingTick(quotes, same, clock));
  const qint64 firstAcceptance = quotes["EURUSD"].acceptedAtMs;
  clock.advance(300);
  QVERIFY(!fxAcceptIncomingTick(quotes, same, clock));
  QCOMPARE(quotes["EURUSD"].acceptedAtMs, firstAcceptance);  // a dropped repeat moves nothing
  clock.advance(349);
  QVERIFY(!fxAcceptIncomingTick(quotes, same, clock));
  clock.advance(1);  // 650 ms after the acceptance
  QVERIFY(fxAcceptIncomingTick(quotes, same, clock));
  QCOMPARE(quotes["EURUSD"].acceptedAtMs, clock.nowMs());
  // A changed quote is never redundant.
  clock.advance(10);
  QVERIFY(fxAcceptIncomingTick(quotes, tick("EURUSD", 1.1001, 1.1003, 1.1002), clock));

  // With a mid of 0 even an identical quote from the same millisecond does not count as redundant.
  QVERIFY(!fxQuoteVisuallyRedundant(FxLastQuote{1, 1, 0, clock.nowMs()}, 1, 1, 0, clock));
}

void TickSanityRulesTest::acceptStepOrdersBidAndAsk() {
  ManualClock clock;
  QHash<QString, FxLastQuote> quotes;
  // The symbol is trimmed and upper-cased before it becomes the hash key. Bid and ask change
  // places, the price of 0 becomes the midpoint 1.1001, and the spread is worked out anew as
  // 0.0002.
  const auto in = tick(" eurusd ", 1.1002, 1.1000, 0, "rest", 5);  // the server's spread is replaced
  const auto out = fxAcceptIncomingTick(quotes, in, clock);
  QVERIFY(out);
  QCOMPARE(out->symbol, QString("EURUSD"));
  QCOMPARE(*out->bid, 1.1000);
  QCOMPARE(*out->ask, 1.1002);
  QVERIFY(qAbs(*out->spread - 0.0002) < 1e-12);
  QVERIFY(qAbs(out->price - 1.1001) < 1e-12);
  QCOMPARE(out->source, QString("rest"));
  QCOMPARE(*out->timestamp, clock.nowMs());  // no timestamp: stamped with the local time
  QVERIFY(quotes.contains("EURUSD"));

  const auto stamped = tick("GBPUSD", 1.25, 1.26, 0, "websocket", std::nullopt, 1'700'000'000'000LL);
  QCOMPARE(*fxAcceptIncomingTick(quotes, stamped, clock)->timestamp, 1'700'000'000'000LL);

  // A blank symbol is refused, and so is a bid of 0 even when ask and price are usable.
  QVERIFY(!fxAcceptIncomingTick(quotes, tick("  ", 1.0, 1.1), clock));
  QVERIFY(!fxAcceptIncomingTick(quotes, tick("USDCHF", 0.0, 0.9, 0.9), clock));
}

// A refusal leaves the stored quote and its time alone. If the refusals at 1000 and 3999 ms
// restarted the window, the tick at 4000 ms would be refused as well.
void TickSanityRulesTest::acceptStepKeepsLastQuoteOnRefusal() {
  ManualClock clock;
  QHash<QString, FxLastQuote> quotes;
  QVERIFY(fxAcceptIncomingTick(quotes, tick("EURUSD", std::nullopt, std::nullopt, 1.0), clock));
  clock.advance(1000);
  QVERIFY(!fxAcceptIncomingTick(quotes, tick("EURUSD", std::nullopt, std::nullopt, 1.03), clock));
  clock.advance(2999);
  QVERIFY(!fxAcceptIncomingTick(quotes, tick("EURUSD", std::nullopt, std::nullopt, 1.03), clock));
  // The first tick 4 s after the last acceptance takes the real gap.
  clock.advance(1);
  QVERIFY(fxAcceptIncomingTick(quotes, tick("EURUSD", std::nullopt, std::nullopt, 1.03), clock));
  QCOMPARE(quotes["EURUSD"].mid, 1.03);
}

// A lone price stands in for both bid and ask, so the spread is present and comes out as 0.
void TickSanityRulesTest::priceOnlyTickHasNoSpread() {
  ManualClock clock;
  QHash<QString, FxLastQuote> quotes;
  const auto out = fxAcceptIncomingTick(quotes, tick("EURUSD", std::nullopt, std::nullopt, 1.2345), clock);
  QVERIFY(out);
  QCOMPARE(*out->bid, 1.2345);
  QCOMPARE(*out->ask, 1.2345);
  QCOMPARE(out->price, 1.2345);
  QCOMPARE(*out->spread, 0.0);
}
