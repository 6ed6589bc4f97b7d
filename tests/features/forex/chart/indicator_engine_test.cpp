/*
 * Compares the indicator engine with a reference implementation and checks how it shares and
 * reuses memory. Candles come from makeCandles() or a seeded walk, go through
 * IndicatorEngine::compute() with a list of ids, and come back as one study per known id, each
 * with its plots. Those plots are views into the engine's buffers, so a result must be read before
 * the same engine computes again. Tests that compare two results therefore use two engines or an
 * owned copy.
 */
#include "features/forex/chart/indicator_engine_test.h"

#include <QTest>

#include "features/forex/chart/candle_walks.h"
#include "features/forex/chart/domain/indicators/chart_indicator_catalog.h"
#include "features/forex/chart/domain/indicators/indicator_blocks.h"
#include "features/forex/chart/domain/indicators/indicator_engine.h"
#include "features/forex/chart/indicator_test_helpers.h"

using namespace qv;

namespace {

constexpr qint64 kDayMs = 86'400'000;

// Builds the input named by a table row. The seed has no effect on "flat" and "rising", and an
// unknown kind gives an empty list.
std::vector<ChartCandleInput> makeCandles(const QString& kind, int count, int seed) {
  if (kind == "walk") return test::candleWalk(count, seed);
  // Midnight falls at index 24, as two hours hold 24 candles. A run of 400 lasts over 33 hours and
  // meets a second midnight at index 312.
  if (kind == "midnight")  // 5-minute candles from 22:00 UTC, over the next midnight
    return test::candleWalk(count, seed, 19'700 * kDayMs + 22 * 3'600'000, 300'000);
  std::vector<ChartCandleInput> out;
  for (int i = 0; i < count; ++i) {
    const qint64 t = 1'700'000'000'000 + i * 60'000LL;
    if (kind == "flat")
      out.push_back({t, 1.1, 1.1, 1.1, 1.1, 10});
    else if (kind == "rising")
      out.push_back({t, 1.1 + i * 1e-4, 1.1 + i * 1e-4 + 5e-5, 1.1 + i * 1e-4 - 5e-5, 1.1 + (i + 1) * 1e-4, 3});
  }
  // The loop above added nothing for this kind; the walk replaces the empty list and then loses
  // its volumes.
  if (kind == "novolume") {
    out = test::candleWalk(count, seed);
    for (auto& c : out) c.volume = 0;
  }
  return out;
}

// Every catalogue entry against the reference on one input; QFAIL names the first difference.
void expectAllEntriesMatch(const std::vector<ChartCandleInput>& candles) {
  // One engine computes all entries in one call, so blocks shared between entries are compared
  // with the reference too. A failed check returns from this helper only, so callers should do
  // nothing after it.
  IndicatorEngine engine;
  QStringList ids;
  for (const auto& spec : ChartIndicatorCatalog::all()) ids << spec.id;
  const auto studies = engine.compute(candles, ids);
  // The size of the catalogue is fixed here and in noCandlesGiveEmptyPlots; adding an entry means
  // changing both.
  QCOMPARE(studies.size(), size_t(68));
  for (const auto& study : studies) {
    const auto want = reference::compute(study.spec->id, candles);
    // The plot counts must agree before the loop below indexes both lists with the same p.
    QVERIFY2(want.size() == study.plots.size(), qPrintable(study.spec->id));
    for (size_t p = 0; p < want.size(); ++p) {
      // An empty text means the series match; otherwise it describes the difference.
      const auto diff = test::compareSeries(study.plots[p].values.span(), want[p]);
      QVERIFY2(diff.isEmpty(), qPrintable(study.spec->id + " / " + study.plots[p].label + ": " + diff));
    }
  }
}

// Only NaN becomes an empty value. An infinity is passed on as a number, so the reference has to
// deal with it as the blocks do.
reference::Series toReference(const std::vector<double>& x) {
  reference::Series s;
  for (double v : x) s.push_back(std::isnan(v) ? reference::Value{} : reference::Value{v});
  return s;
}

}  // namespace

void IndicatorEngineTest::everyEntryMatchesReference_data() {
  QTest::addColumn<QString>("kind");
  QTest::addColumn<int>("count");
  QTest::addColumn<int>("seed");
  // Many lengths sit just below, at and just above a window size, such as 13 to 16 around 14 and
  // 199 to 201 around 200, where a window fills for the first time.
  const int lengths[] = {1,  2,  3,  4,  5,  9,  10, 11, 13,  14,  15,  16,  20,  21,  22,  25,  26,  27,   34,
                         35, 50, 51, 52, 53, 55, 56, 99, 100, 101, 199, 200, 201, 220, 221, 333, 777, 1280, 1500};
  // The length also serves as the seed, so each row has its own walk.
  for (int n : lengths) QTest::addRow("walk %d", n) << "walk" << n << n;
  QTest::addRow("flat") << "flat" << 300 << 0;
  QTest::addRow("flat one") << "flat" << 1 << 0;
  QTest::addRow("rising") << "rising" << 300 << 0;
  QTest::addRow("no volume") << "novolume" << 300 << 3;
  QTest::addRow("across midnight") << "midnight" << 400 << 5;
}

void IndicatorEngineTest::everyEntryMatchesReference() {
  QFETCH(QString, kind);
  QFETCH(int, count);
  QFETCH(int, seed);
  expectAllEntriesMatch(makeCandles(kind, count, seed));
}

// A running sum gathers rounding error with each step, which short rows may not show; 100,000
// candles give it room to grow.
void IndicatorEngineTest::longWalkMatchesReference() {
  expectAllEntriesMatch(test::candleWalk(100'000, 11));
}

void IndicatorEngineTest::blocksSkipMissingValues_data() {
  QTest::addColumn<QString>("block");
  for (auto name : {"sma", "ema", "rma", "wma", "hma", "dema", "tema", "zlema", "kama", "linreg", "highest", "lowest",
                    "stdev", "rsi"})
    QTest::newRow(name) << QString::fromLatin1(name);
}

// Runs one block per row on a series full of gaps. Only sma, ema, rma, wma, highest, lowest and
// rsi use n; the others have fixed periods and repeat the same check.
void IndicatorEngineTest::blocksSkipMissingValues() {
  QFETCH(QString, block);
  namespace ib = indicators;
  const double nan = ChartPlotValues::kMissing, inf = std::numeric_limits<double>::infinity();
  // Leading gaps, single gaps, a long gap wider than every window, an infinity.
  std::vector<double> x;
  for (auto& c : test::candleWalk(400, 21)) x.push_back(c.close);
  for (int i : {0, 1, 2, 40, 41, 77, 150, 399}) x[i] = nan;
  // The gap is 60 long and the largest n is 50, so windows become completely empty and must
  // recover afterwards.
  for (int i = 200; i < 260; ++i) x[i] = nan;
  // Opposite infinities side by side are hard on running sums: inf - inf is NaN, and a sum that
  // only subtracts what leaves the window would stay NaN for good.
  x[120] = inf;
  x[121] = -inf;
  // The buffers are reused for each n, so a block has to write its whole output, missing entries
  // included, or values of the previous pass would remain.
  std::vector<double> out(x.size()), scratch(x.size()), a(x.size()), b(x.size());
  std::vector<double> ring(x.size());
  const auto ref = toReference(x);
  // Blocks that read every entry as it stands see the gaps as NaN.
  reference::Series raw(x.begin(), x.end());
  reference::Series want;
  for (int n : {1, 5, 14, 20, 50}) {
    if (block == "sma")
      ib::sma(x, n, out), want = reference::sma(ref, n);
    else if (block == "ema")
      ib::ema(x, n, out), want = reference::ema(ref, n);
    else if (block == "rma")
      ib::rma(x, n, out), want = reference::rma(ref, n);
    else if (block == "wma")
      ib::wma(x, n, out), want = reference::wma(ref, n);
    else if (block == "highest")
      ib::highest(x, n, out, ring), want = reference::highest(ref, n);
    else if (block == "lowest")
      ib::lowest(x, n, out, ring), want = reference::lowest(ref, n);
    else if (block == "hma")
      ib::wma(x, 10, a), ib::wma(x, 21, b), ib::hmaFrom(a, b, scratch, out), want = reference::hma(ref);
    else if (block == "dema")
      ib::ema(x, 21, a), ib::ema(a, 21, b),
          std::transform(a.begin(), a.end(), b.begin(), out.begin(), [](double p, double q) { return 2 * p - q; }),
          want = reference::dema(ref);
    else if (block == "tema") {
      // The order matters, as each average is the input of the next: a from the prices, b from a,
      // scratch from b. On a constant price p the formula gives 3p - 3p + p = p.
      ib::ema(x, 21, a), ib::ema(a, 21, b), ib::ema(b, 21, scratch);
      for (size_t i = 0; i < x.size(); ++i) out[i] = 3 * a[i] - 3 * b[i] + scratch[i];
      want = reference::tema(ref);
    } else if (block == "zlema")
      ib::zlemaInput(x, scratch), ib::ema(scratch, 20, out), want = reference::zlema(raw);
    else if (block == "kama")
      ib::kama(x, out), want = reference::kama(raw);
    else if (block == "linreg")
      ib::linreg(x, out), want = reference::linreg(raw);
    else if (block == "stdev")
      ib::sma(x, 20, a), ib::stdev(x, a, out), want = reference::stdev(ref);
    else if (block == "rsi")
      ib::rsi(x, n, out), want = reference::rsi(raw, n);
    const auto diff = test::compareSeries(out, want);
    QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("n %1: ").arg(n) + diff));
  }
}

// Asks for entries that need the same averages, then computes each one alone. Sharing must save
// work without changing a value.
void IndicatorEngineTest::sharedBlocksGiveTheSameValues() {
  const auto candles = test::candleWalk(500, 4);
  IndicatorEngine together;
  const QStringList ids{"ema-21", "ema-ribbon", "dema-21", "tema-21",  "ema-12",       "ema-26", "macd",
                        "sma-20", "bb-20",      "bb-pctb", "bb-width", "envelopes-20", "dpo-20"};
  const auto studies = together.compute(candles, ids);
  QCOMPARE(studies.size(), size_t(ids.size()));
  // ema(close, 21) is computed once and handed to both entries.
  QCOMPARE(studies[0].plots[0].values.span().data(), studies[1].plots[2].values.span().data());
  // The middle Bollinger line is the 20-period average of the close, so it must be the very buffer
  // of sma-20. The positions 7 and 8 follow the order of ids above.
  QCOMPARE(studies[7].plots[0].values.span().data(), studies[8].plots[1].values.span().data());
  for (const auto& study : studies) {
    // A separate engine keeps the shared results intact while they are compared.
    IndicatorEngine alone;
    const auto single = alone.compute(candles, QStringList{study.spec->id});
    for (size_t p = 0; p < study.plots.size(); ++p) QVERIFY(study.plots[p].values == single[0].plots[p].values);
  }
}

void IndicatorEngineTest::columnsGiveTheSameValuesAsCandles_data() {
  QTest::addColumn<QString>("kind");
  QTest::addColumn<int>("count");
  QTest::newRow("walk") << "walk" << 700;
  QTest::newRow("across midnight") << "midnight" << 400;
  QTest::newRow("no volume") << "novolume" << 120;
  QTest::newRow("one candle") << "walk" << 1;
}

// Candles given as a list of records and as separate columns must lead to equal values. Two
// engines are needed because a second compute() on one would overwrite the first result.
void IndicatorEngineTest::columnsGiveTheSameValuesAsCandles() {
  QFETCH(QString, kind);
  QFETCH(int, count);
  const auto candles = makeCandles(kind, count, 12);
  const auto columns = test::toColumns(candles);
  QStringList ids;
  for (const auto& spec : ChartIndicatorCatalog::all()) ids << spec.id;
  IndicatorEngine fromCandles, fromColumns;
  const auto want = fromCandles.compute(candles, ids);
  const auto got = fromColumns.compute(columns.view(), ids);
  QCOMPARE(got.size(), want.size());
  for (size_t s = 0; s < got.size(); ++s)
    for (size_t p = 0; p < got[s].plots.size(); ++p)
      QVERIFY2(got[s].plots[p].values == want[s].plots[p].values, qPrintable(got[s].spec->id));
}

// A recompute with fewer candles must keep the buffers where they are. Equal addresses prove that,
// and also that views from the earlier call now show new numbers.
void IndicatorEngineTest::plotsAreViewsReusedAcrossRecomputes() {
  IndicatorEngine engine;
  const QStringList ids{"ema-20", "bb-20", "rsi-14", "macd"};
  const auto big = test::candleWalk(1500, 1);
  auto first = engine.compute(big, ids);
  QVERIFY(first[0].plots[0].values.isView());
  const double* before = first[3].plots[2].values.span().data();
  // Indexes 100 to 899, which is 800 candles and fits in the buffers sized for 1500.
  const std::vector<ChartCandleInput> smaller(big.begin() + 100, big.begin() + 900);
  auto second = engine.compute(smaller, ids);
  QCOMPARE(second[3].plots[2].values.span().data(), before);  // the same buffer again
  QCOMPARE(second[3].plots[2].values.size(), 800);
  QCOMPARE(second[0].plots[0].label, QStringLiteral("EMA 20"));
  // The colour is read as alpha, red, green, blue, so the leading FF means fully opaque.
  QCOMPARE(second[0].plots[0].color.rgba(), 0xFF1A73E8u);
}

// Compares a used engine with a fresh one on the same later candles. Averages start from the first
// candle they are given, so state left from the first run would shift the values.
void IndicatorEngineTest::nothingCarriesOverBetweenRecomputes() {
  // The values depend on where the candles start: a pan changes the seeds.
  const auto candles = test::candleWalk(600, 8);
  const std::vector<ChartCandleInput> later(candles.begin() + 50, candles.end());
  IndicatorEngine engine;
  QStringList ids;
  for (const auto& spec : ChartIndicatorCatalog::all()) ids << spec.id;
  // The result is dropped on purpose; the call only fills the engine with values from another
  // starting point and a longer series.
  engine.compute(candles, ids);
  const auto again = engine.compute(later, ids);
  IndicatorEngine fresh;
  const auto expected = fresh.compute(later, ids);
  for (size_t s = 0; s < again.size(); ++s)
    for (size_t p = 0; p < again[s].plots.size(); ++p)
      QVERIFY2(again[s].plots[p].values == expected[s].plots[p].values, qPrintable(again[s].spec->id));
  const auto obv = std::find_if(again.begin(), again.end(), [](auto& s) { return s.spec->id == "obv"; });
  QCOMPARE(obv->plots[0].values[0], 0.0);  // on-balance volume starts again at the first candle
}

// A catalogue entry computed on its own returns lists that own their values and so outlive any
// engine.
void IndicatorEngineTest::specComputeReturnsOwnedLists() {
  const auto candles = test::candleWalk(120, 9);
  const auto* spec = ChartIndicatorCatalog::byId("macd");
  QVERIFY(spec);
  auto plots = spec->compute(candles);
  QCOMPARE(plots.size(), 3);
  QCOMPARE(plots[0].label, QStringLiteral("Hist"));
  QCOMPARE(plots[0].style, ChartPlotStyle::histogram);
  for (const auto& p : plots) {
    QVERIFY(!p.values.isView());
    QCOMPARE(p.values.size(), 120);
  }
  IndicatorEngine engine;
  const auto viewed = engine.compute(candles, QStringList{"macd"});
  QVERIFY(plots[1].values == viewed[0].plots[1].values);
  // Same length, other prices: the engine overwrites the buffers that viewed still points to, so
  // viewed changes while plots does not.
  engine.compute(test::candleWalk(120, 10), QStringList{"macd"});
  QVERIFY(!(plots[1].values == viewed[0].plots[1].values));  // the owned copy stays as it was
}

// Skipped ids leave no empty place: rsi-14 is second in the request but first in the result.
// Callers must match studies by spec->id, not by position.
void IndicatorEngineTest::unknownIdsAreSkipped() {
  IndicatorEngine engine;
  const auto studies = engine.compute(test::candleWalk(30), QStringList{"nope", "rsi-14", "", "obv"});
  QCOMPARE(studies.size(), size_t(2));
  QCOMPARE(studies[0].spec->id, QStringLiteral("rsi-14"));
  QCOMPARE(studies[1].spec->id, QStringLiteral("obv"));
}

// Without candles, each study still comes back with its plots, only with no values, so drawing
// code can rely on the plot list.
void IndicatorEngineTest::noCandlesGiveEmptyPlots() {
  IndicatorEngine engine;
  QStringList ids;
  for (const auto& spec : ChartIndicatorCatalog::all()) ids << spec.id;
  const auto studies = engine.compute(ChartCandles{}, ids);
  QCOMPARE(studies.size(), size_t(68));
  for (const auto& study : studies)
    for (const auto& plot : study.plots) QCOMPARE(plot.values.size(), 0);
  // A copy of an entry still finds its plots.
  const ChartIndicatorSpec copy = *ChartIndicatorCatalog::byId("macd");
  // The copy lives at another address, so finding its plots must not depend on being the
  // catalogue's own object.
  QCOMPARE(ChartIndicatorCatalog::plotTemplates(copy).size(), 3);
  QCOMPARE(copy.compute(test::candleWalk(5)).size(), 3);
}
