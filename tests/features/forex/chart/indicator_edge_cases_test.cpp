/*
 * Checks indicator results on inputs where a formula would divide by zero, lack history or meet a
 * gap, with expected numbers worked out by hand. Catalogue entries go through run() and at(),
 * which compute an entry by its id and pick out a plot or one value. The block functions are
 * called directly with output and scratch buffers that the test owns, sized to the input. Candles
 * are written as time in milliseconds, open, high, low, close, volume.
 */
#include "features/forex/chart/indicator_edge_cases_test.h"

#include <QTest>
#include <cmath>

#include "features/forex/chart/candle_walks.h"
#include "features/forex/chart/domain/indicators/chart_indicator_catalog.h"
#include "features/forex/chart/domain/indicators/indicator_blocks.h"
#include "features/forex/chart/domain/indicators/indicator_engine.h"

using namespace qv;

namespace {

// Marks a gap in hand-written inputs. It has to be a NaN, since the tests detect missing results
// with std::isnan and NaN never equals itself.
const double kNaN = ChartPlotValues::kMissing;

// The plots of one entry, as owned lists.
QList<ChartIndicatorPlot> run(const char* id, const std::vector<ChartCandleInput>& candles) {
  // The id must be in the catalogue, because the pointer from byId() is used without a check.
  return ChartIndicatorCatalog::byId(id)->compute(candles);
}

// A negative index means the newest value: with 300 candles the default reads index 299. The whole
// entry is computed again on each call, so loops over many values use run() once instead.
double at(const char* id, const std::vector<ChartCandleInput>& candles, int plot = 0, int index = -1) {
  const auto plots = run(id, candles);
  const auto& v = plots[plot].values;
  return v[index < 0 ? v.size() - 1 : index];
}

// Open, high, low and close are all the same price, which makes every range and every price change
// zero. Volume stays at 5 so that only the price is degenerate.
std::vector<ChartCandleInput> flat(int count, double price = 1.1) {
  std::vector<ChartCandleInput> out;
  for (int i = 0; i < count; ++i) out.push_back({1'700'000'000'000 + i * 60'000LL, price, price, price, price, 5});
  return out;
}

}  // namespace

// With a single value, a window of 1, 5 or 200 must give that value back: averages divide by the
// values present, not by the period.
void IndicatorEdgeCasesTest::oneCandle() {
  const std::vector<ChartCandleInput> one{{1'700'000'000'000, 1.1, 1.104, 1.098, 1.102, 0}};
  namespace ib = indicators;
  const std::vector<double> x{1.102};
  std::vector<double> out(1), mean(1);
  // Working space that highest() and lowest() write to, as long as the input.
  std::vector<double> ring(x.size());
  for (int n : {1, 5, 200}) {
    ib::sma(x, n, out);
    QCOMPARE(out[0], 1.102);
    ib::wma(x, n, out);
    QCOMPARE(out[0], 1.102);
    ib::ema(x, n, out);
    QCOMPARE(out[0], 1.102);
    ib::rma(x, n, out);
    QCOMPARE(out[0], 1.102);
    ib::highest(x, n, out, ring);
    QCOMPARE(out[0], 1.102);
    ib::lowest(x, n, out, ring);
    QCOMPARE(out[0], 1.102);
  }
  ib::linreg(x, out);
  QCOMPARE(out[0], 1.102);
  ib::sma(x, 20, mean);
  // stdev() does not find the mean itself, so sma() has to fill it first. One value lies exactly
  // on its mean, hence 0.
  ib::stdev(x, mean, out);
  QCOMPARE(out[0], 0.0);

  QCOMPARE(at("psar", one), 1.098);
  // The middle of the candle is (1.104 + 1.098) / 2 = 1.101 and its range 0.006, so the line
  // starts three ranges lower, at 1.083.
  QVERIFY(qFuzzyCompare(at("supertrend", one), 1.101 - 3 * 0.006));
  // The volume is 0, yet the result is the typical price and not 0 / 0.
  QCOMPARE(at("vwap", one), (1.104 + 1.098 + 1.102) / 3);
  // Both compare a candle with the one before it, so the first candle has no value rather than a
  // neutral one.
  QVERIFY(std::isnan(at("rsi-14", one)));
  QVERIFY(std::isnan(at("mfi-14", one)));
  QCOMPARE(at("aroon-14", one, 0), 100.0);
  QCOMPARE(at("aroon-14", one, 1), 100.0);
  // These measure change, which is zero without an earlier candle. The zero has to be exact: the
  // tolerance of QCOMPARE is relative and allows nothing when the expected value is 0.
  for (auto id : {"trix-15", "momentum-10", "roc-12", "force-13", "obv"}) QCOMPARE(at(id, one), 0.0);
}

void IndicatorEdgeCasesTest::oneCandleStochAndChop_data() {
  QTest::addColumn<double>("high");
  QTest::addColumn<double>("low");
  QTest::addColumn<double>("close");
  QTest::addColumn<double>("stochK");
  QTest::addColumn<double>("willr");
  QTest::addColumn<double>("chop");
  // A range of zero would divide by zero, so each entry falls back to the middle of its scale.
  QTest::newRow("high equals low") << 1.1 << 1.1 << 1.1 << 50.0 << -50.0 << 50.0;
  // The close is 0.05 above the low in a range of 0.2, giving 25, and 0.15 below the high, giving
  // -75. The single true range equals the window's range, and the logarithm of their ratio, 1, is
  // 0.
  QTest::newRow("a range") << 1.2 << 1.0 << 1.05 << 25.0 << -75.0 << 0.0;
}

void IndicatorEdgeCasesTest::oneCandleStochAndChop() {
  QFETCH(double, high);
  QFETCH(double, low);
  QFETCH(double, close);
  QFETCH(double, stochK);
  QFETCH(double, willr);
  QFETCH(double, chop);
  const std::vector<ChartCandleInput> one{{0, close, high, low, close, 0}};
  QVERIFY(qFuzzyCompare(at("stoch", one), stochK));
  QVERIFY(qFuzzyCompare(at("willr-14", one), willr));
  QCOMPARE(at("chop-14", one), chop);
}

// Averages must stay on a constant price, and oscillators must settle on their neutral value
// although their divisors are zero.
void IndicatorEdgeCasesTest::flatPrices() {
  const auto candles = flat(300);
  for (auto id : {"sma-5", "sma-200", "ema-5", "ema-200", "wma-20", "dema-21", "tema-21", "hma-21", "smma-14",
                  "vwma-20", "kama-10", "zlema-20", "lsma-25"}) {
    const auto plots = run(id, candles);
    // A small tolerance is allowed because repeated sums of 1.1 may round; the id is the failure
    // message, since the loop covers many entries.
    for (double v : plots[0].values) QVERIFY2(std::abs(v - 1.1) < 1e-12, id);
  }
  // No net change over ten steps: efficiency 0, so KAMA moves by (2/31)^2 of the gap.
  const std::vector<double> x{1, 1, 1, 1, 1, 3, 1, 1, 1, 2, 1};
  std::vector<double> out(x.size());
  indicators::kama(x, out);
  // Index 9 has no value ten steps back, so the output is still the input, 2. At index 10 the gap
  // to the price is 1 and the result is 2 - 0.00416 = 1.99584.
  QCOMPARE(out[9], 2.0);
  QVERIFY(std::abs(out[10] - (2 - std::pow(2.0 / 31, 2))) < 1e-15);

  QCOMPARE(at("rsi-14", candles), 50.0);
  // Even on flat prices the first value is missing and not 50, as there is no earlier close.
  QVERIFY(std::isnan(at("rsi-14", candles, 0, 0)));
  QCOMPARE(at("stoch", candles), 50.0);
  QCOMPARE(at("willr-14", candles), -50.0);
  QCOMPARE(at("stoch-rsi", candles), 50.0);
  // Rounding in the mean of many 1.1s must not leave a tiny deviation divided by a tiny spread;
  // the result has to be exactly 0.
  QCOMPARE(at("cci-20", candles), 0.0);
  QCOMPARE(at("bop", candles), 0.0);
  QCOMPARE(at("adx-14", candles), 0.0);
  QCOMPARE(at("chop-14", candles), 50.0);
  // The upper and lower bands coincide here, so the price's place between them is taken as the
  // middle.
  QCOMPARE(at("bb-pctb", candles), 0.5);
  QCOMPARE(at("bb-width", candles), 0.0);
}

// When volumes are zero each candle counts as 1, which turns weighted averages into plain ones.
// The walk starts on a UTC midnight, so the expected running mean below never has to restart.
void IndicatorEdgeCasesTest::noVolumes() {
  auto candles = test::candleWalk(200, 2, 19'700LL * 86'400'000);  // within one UTC day
  for (auto& c : candles) c.volume = 0;
  const auto vwma = run("vwma-20", candles)[0].values, sma = run("sma-20", candles)[0].values;
  for (qsizetype i = 0; i < vwma.size(); ++i) QVERIFY(std::abs(vwma[i] - sma[i]) < 1e-12);
  const auto vwap = run("vwap", candles)[0].values;
  double sum = 0;
  for (int i = 0; i < 200; ++i) {
    sum += (candles[i].high + candles[i].low + candles[i].close) / 3;
    QVERIFY(std::abs(vwap[i] - sum / (i + 1)) < 1e-12);  // one UTC day
  }
  const auto bars = run("vol-bars", candles);
  for (qsizetype i = 0; i < 200; ++i) {
    QCOMPARE(bars[0].values[i], 1.0);
    QCOMPARE(bars[1].values[i], 1.0);
  }
  const auto obv = run("obv", candles)[0].values;
  // With a volume of 1 per candle, the total moves by exactly one step up or down, and stays put
  // when the close is unchanged.
  for (int i = 1; i < 200; ++i)
    QCOMPARE(obv[i] - obv[i - 1], candles[i].close > candles[i - 1].close   ? 1.0
                                  : candles[i].close < candles[i - 1].close ? -1.0
                                                                            : 0.0);
}

// Without a single loss the average loss is zero, and the index must be exactly 100 from the
// second candle on instead of dividing by it.
void IndicatorEdgeCasesTest::strictlyRisingCloses() {
  std::vector<ChartCandleInput> candles;
  for (int i = 0; i < 60; ++i) {
    const double c = 1.1 + i * 0.001;
    candles.push_back({i * 60'000LL, c - 0.0005, c + 0.0002, c - 0.0007, c, 1});
  }
  const auto rsi = run("rsi-14", candles)[0].values;
  QVERIFY(!rsi.hasValue(0));
  for (qsizetype i = 1; i < rsi.size(); ++i) QCOMPARE(rsi[i], 100.0);
}

void IndicatorEdgeCasesTest::aroonNewHigh() {
  auto candles = test::candleWalk(80, 6);
  candles.back().high = 5.0;
  QCOMPARE(at("aroon-14", candles, 0), 100.0);
  // A tie with an older high counts the newest.
  candles[70].high = 5.0;
  QCOMPARE(at("aroon-14", candles, 0), 100.0);
  candles.back().high = 1.0;
  // The newest 5.0 is now at index 70, nine candles before index 79, which leaves 5 / 14 of the
  // scale, about 35.7.
  QCOMPARE(at("aroon-14", candles, 0), (70.0 - 79 + 14) / 14 * 100);

  // Any window length, across the kernel's stretches and with many ties (prices
  // on a coarse tick): the newest index of the window's extreme, as counted one
  // window at a time.
  std::vector<double> x;
  // Rounding to steps of 0.005 makes equal prices common, so the rule for ties is really
  // exercised.
  for (const auto& c : test::candleWalk(3'000, 8)) x.push_back(std::round(c.close * 200) / 200);
  std::vector<double> out(x.size()), s1(x.size()), s2(x.size()), s3(x.size());
  for (int period : {1, 5, 14, 37, 300}) {
    for (bool up : {true, false}) {
      indicators::aroon(x, period, up, out, s1, s2, s3);
      for (size_t i = 0; i < x.size(); ++i) {
        size_t newest = i;
        // The window holds period + 1 values: with period 5 and i = 12, j runs from 11 down to 7.
        // The strict comparison keeps the newer index on a tie.
        for (size_t j = i; j-- > (i > size_t(period) ? i - period : 0);)
          if (up ? x[j] > x[newest] : x[j] < x[newest]) newest = j;
        // The result is compared bit for bit, so the order matters: 100 / period is worked out
        // first, then multiplied. Another order could round differently.
        const double want = (period - double(i - newest)) * (100.0 / period);
        QVERIFY2(out[i] == want, qPrintable(QString("period %1 up %2 at %3").arg(period).arg(up).arg(i)));
      }
    }
  }
}

// A gap keeps its place in the window but leaves both sum and count. At index 3 the window is 2,
// gap, 4, giving 6 / 2 = 3; at index 5 only the 4 remains.
void IndicatorEdgeCasesTest::missingValueDropsOutOfSma() {
  const std::vector<double> x{1, 2, kNaN, 4, kNaN, kNaN, kNaN};
  std::vector<double> out(x.size());
  indicators::sma(x, 3, out);
  QCOMPARE(out[2], 1.5);
  QCOMPARE(out[3], 3.0);
  QCOMPARE(out[4], 4.0);
  QCOMPARE(out[5], 4.0);
  QVERIFY(std::isnan(out[6]));  // nothing usable left in the window
}

// Period 3 weights a new value by 2 / (3 + 1) = 0.5. The average starts at 2, then 4 gives 3;
// after the gap, 4 gives (3 + 4) / 2 = 3.5.
void IndicatorEdgeCasesTest::emaStartsAtFirstUsableValue() {
  const std::vector<double> x{kNaN, kNaN, 2, 4, kNaN, 4};
  std::vector<double> out(x.size());
  indicators::ema(x, 3, out);
  QVERIFY(std::isnan(out[0]) && std::isnan(out[1]));
  QCOMPARE(out[2], 2.0);
  QCOMPARE(out[3], 3.0);
  QVERIFY(std::isnan(out[4]));
  QCOMPARE(out[5], 3.5);  // the running value carried over the gap
}

// Two candles lie before midnight and two from midnight on, with typical prices 1.2, 1.4, 1.5 and
// 1.7. The first day ends at (12 + 42) / 40 = 1.35.
void IndicatorEdgeCasesTest::vwapRestartsAtUtcMidnight() {
  constexpr qint64 day = 86'400'000;
  std::vector<ChartCandleInput> candles{{20'000 * day - 120'000, 1.0, 1.3, 1.1, 1.2, 10},
                                        {20'000 * day - 60'000, 1.2, 1.5, 1.2, 1.5, 30},
                                        {20'000 * day, 1.5, 1.6, 1.4, 1.5, 5},
                                        {20'000 * day + 60'000, 1.5, 1.9, 1.5, 1.7, 0}};
  const auto v = run("vwap", candles)[0].values;
  QVERIFY(qFuzzyCompare(v[1], (1.2 * 10 + 1.4 * 30) / 40));
  QVERIFY(qFuzzyCompare(v[2], 1.5));  // its own typical price
  // The last candle has volume 0 and is weighted as 1, so the result is 9.2 / 6, about 1.533. A
  // total carried over from the first day would give another number.
  QVERIFY(qFuzzyCompare(v[3], (1.5 * 5 + 1.7 * 1) / 6));
}

// Three rising candles pull the stop up from 0.99 to 0.9906 and then 0.992576. The low of 0.95 in
// the fourth breaks it and turns the trend.
void IndicatorEdgeCasesTest::psarFlipsOnFirstLowBelowStop() {
  std::vector<ChartCandleInput> c{{0, 1.00, 1.02, 0.99, 1.01, 1},
                                  {1, 1.01, 1.04, 1.00, 1.03, 1},
                                  {2, 1.03, 1.06, 1.02, 1.05, 1},
                                  {3, 1.05, 1.055, 0.95, 0.96, 1}};
  const auto p = run("psar", c)[0].values;
  QCOMPARE(p[0], 0.99);
  // Entry 1: 0.99 + (1.02 - 0.99) * 0.02; the new high raises the factor to 0.04.
  QVERIFY(qFuzzyCompare(p[1], 0.99 + 0.03 * 0.02));
  const double stop2 = p[1] + (1.04 - p[1]) * 0.04;
  QVERIFY(qFuzzyCompare(p[2], stop2));
  QCOMPARE(p[3], 1.06);  // reversal shows the previous extreme high
}

// Pins the first value of entries that depend on their starting point. Averages start at the first
// close, so differences between two of them, as in MACD, start at 0.
void IndicatorEdgeCasesTest::indicatorSeeds() {
  const auto candles = test::candleWalk(40, 12);
  const auto& c0 = candles[0];
  QCOMPARE(at("ema-20", candles, 0, 0), c0.close);
  QCOMPARE(at("dema-21", candles, 0, 0), c0.close);
  QCOMPARE(at("tema-21", candles, 0, 0), c0.close);
  QCOMPARE(at("hma-21", candles, 0, 0), c0.close);
  QCOMPARE(at("macd", candles, 1, 0), 0.0);
  QCOMPARE(at("macd", candles, 2, 0), 0.0);
  QCOMPARE(at("elder-ray", candles, 0, 0), c0.high - c0.close);
  // The first candle has no previous close, so its true range is just high - low, and the upper
  // band lies two of those above the close.
  QCOMPARE(at("keltner-20", candles, 0, 0), c0.close + 2 * (c0.high - c0.low));
  QCOMPARE(at("ichimoku", candles, 3, 0), (c0.high + c0.low) / 2);
  QCOMPARE(at("adx-14", candles, 0, 0), 0.0);
  QCOMPARE(at("awesome", candles, 0, 0), 0.0);
  QCOMPARE(at("cci-20", candles, 0, 0), 0.0);
  QCOMPARE(at("bb-20", candles, 0, 0), c0.close);
  const double move = candles[1].close - c0.close;
  // Only one price change is known at index 1, so it is all gain or all loss and the index sits at
  // an end of its scale.
  QCOMPARE(at("rsi-14", candles, 0, 1), move > 0 ? 100.0 : 0.0);
}
