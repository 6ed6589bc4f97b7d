// The chart's indicator studies: each entry alone over a long series kept as
// columns (the form the reference C library reads), the studies the reference
// also computes again from candle records, and the recompute the chart runs on
// every redraw, with its heap allocations.
// The recompute at scale takes the candles held as its last argument (1,500,
// 10,000, 100,000):
//   ChartRecompute/<set>/full/<n>       a full load: the studies over all n candles
//   ChartRecompute/<set>/newCandle/<n>  the recompute after a new candle: the chart
//                                       computes over the candles in sight (600 on a
//                                       wide window) and 220 before them, at the end
//                                       of the n held
//   ChartRecompute/copyBaseline/<n>     the floor of a full load: the n candles'
//                                       fields copied out once, as every compute does
#include <benchmark/benchmark.h>

#include <map>

#include "counting_allocator.h"
#include "features/forex/chart/candle_walks.h"
#include "features/forex/chart/domain/indicators/chart_indicator_catalog.h"
#include "features/forex/chart/domain/indicators/indicator_engine.h"

using namespace qv;

namespace {

const std::vector<ChartCandleInput>& longWalk() {
  static const auto candles = test::candleWalk(1'000'000, 42);
  return candles;
}

// The same walk kept as columns, the form the reference library reads.
const test::CandleColumns& longWalkColumns() {
  static const auto columns = test::toColumns(longWalk());
  return columns;
}

// The studies measured against the reference library.
const QStringList kReferenceStudies{"sma-20",   "ema-20",  "wma-20",  "rsi-14",   "macd",    "bb-20",   "atr-14",
                                    "stoch",    "cci-20",  "adx-14",  "willr-14", "psar",    "obv",     "momentum-10",
                                    "aroon-14", "trix-15", "kama-10", "lsma-25",  "dema-21", "tema-21", "mfi-14"};

void perCandle(benchmark::State& state) {
  state.counters["per_candle"] =
      benchmark::Counter(static_cast<double>(longWalk().size()),
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// One entry alone over a million candles kept as columns; the counter is time per candle.
void entryAlone(benchmark::State& state, QString id) {
  const auto columns = longWalkColumns().view();
  const QStringList ids{id};
  IndicatorEngine engine;
  engine.compute(columns, ids);  // buffers sized once
  for (auto _ : state) {
    auto studies = engine.compute(columns, ids);
    benchmark::DoNotOptimize(studies.data());
  }
  perCandle(state);
}

// The same from candle records, copying out the fields the entry reads on every compute.
void entryFromCandles(benchmark::State& state, QString id) {
  const auto& candles = longWalk();
  const QStringList ids{id};
  IndicatorEngine engine;
  engine.compute(candles, ids);
  for (auto _ : state) {
    auto studies = engine.compute(candles, ids);
    benchmark::DoNotOptimize(studies.data());
  }
  perCandle(state);
}

const QStringList kTypicalTen{"ema-20", "ema-50", "sma-200", "bb-20", "ichimoku",
                              "psar",   "vwap",   "rsi-14",  "macd",  "stoch"};

QStringList allCatalogueIds() {
  QStringList ids;
  for (const auto& spec : ChartIndicatorCatalog::all()) ids << spec.id;
  return ids;
}

// The chart's redraw: the visible candles plus 220 earlier ones.
void recompute(benchmark::State& state, const QStringList& ids) {
  const auto candles = test::candleWalk(1'500, 43);
  IndicatorEngine engine;
  engine.compute(candles, ids);  // the first recompute sizes the buffers
  const long long before = qv::bench::heapAllocations();
  for (auto _ : state) {
    auto studies = engine.compute(candles, ids);
    benchmark::DoNotOptimize(studies.data());
  }
  state.counters["allocs_per_recompute"] =
      static_cast<double>(qv::bench::heapAllocations() - before) / static_cast<double>(state.iterations());
}

void typicalTen(benchmark::State& state) {
  recompute(state, kTypicalTen);
}

void allEntries(benchmark::State& state) {
  recompute(state, allCatalogueIds());
}

// A walk of n candles and 64 more, which the new-candle case adds one at a time.
const std::vector<ChartCandleInput>& heldWalk(size_t n) {
  static std::map<size_t, std::vector<ChartCandleInput>> walks;
  auto it = walks.find(n);
  if (it == walks.end()) it = walks.emplace(n, test::candleWalk(n + 64, 44)).first;
  return it->second;
}

void reportCandles(benchmark::State& state, double candles) {
  state.counters["per_candle"] =
      benchmark::Counter(candles, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void recomputeFull(benchmark::State& state, const QStringList& ids) {
  const auto n = size_t(state.range(0));
  const ChartCandles candles(heldWalk(n).data(), n);
  IndicatorEngine engine;
  engine.compute(candles, ids);
  for (auto _ : state) {
    auto studies = engine.compute(candles, ids);
    benchmark::DoNotOptimize(studies.data());
  }
  reportCandles(state, double(n));
}

// The chart's window after each new candle: sight plus warm-up, ending at the newest.
void recomputeNewCandle(benchmark::State& state, const QStringList& ids) {
  constexpr size_t kWindow = 600 + 220;
  const auto n = size_t(state.range(0));
  const auto& walk = heldWalk(n);
  IndicatorEngine engine;
  engine.compute(ChartCandles(walk.data(), std::min(n, kWindow)), ids);
  size_t added = 0;
  for (auto _ : state) {
    added = added == 64 ? 1 : added + 1;
    const size_t end = n + added;
    const size_t from = end > kWindow ? end - kWindow : 0;
    auto studies = engine.compute(ChartCandles(walk.data() + from, end - from), ids);
    benchmark::DoNotOptimize(studies.data());
  }
  reportCandles(state, double(std::min(n, kWindow)));
}

void copyBaseline(benchmark::State& state) {
  const auto n = size_t(state.range(0));
  const auto& walk = heldWalk(n);
  test::CandleColumns columns =
      test::toColumns(std::vector<ChartCandleInput>(walk.begin(), walk.begin() + std::ptrdiff_t(n)));
  for (auto _ : state) {
    for (size_t i = 0; i < n; ++i) {
      columns.time[i] = walk[i].time;
      columns.open[i] = walk[i].open;
      columns.high[i] = walk[i].high;
      columns.low[i] = walk[i].low;
      columns.close[i] = walk[i].close;
      columns.volume[i] = walk[i].volume;
    }
    benchmark::DoNotOptimize(columns.close.data());
    benchmark::ClobberMemory();
  }
  reportCandles(state, double(n));
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::RegisterBenchmark("ChartRecompute/typical10/1500", typicalTen)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("ChartRecompute/all68/1500", allEntries)->Unit(benchmark::kMicrosecond);
  for (const long n : {1'500L, 10'000L, 100'000L}) {
    benchmark::RegisterBenchmark("ChartRecompute/copyBaseline", copyBaseline)->Arg(n)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("ChartRecompute/typical10/full",
                                 [](benchmark::State& s) { recomputeFull(s, kTypicalTen); })
        ->Arg(n)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("ChartRecompute/typical10/newCandle",
                                 [](benchmark::State& s) { recomputeNewCandle(s, kTypicalTen); })
        ->Arg(n)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("ChartRecompute/all68/full",
                                 [](benchmark::State& s) { recomputeFull(s, allCatalogueIds()); })
        ->Arg(n)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("ChartRecompute/all68/newCandle",
                                 [](benchmark::State& s) { recomputeNewCandle(s, allCatalogueIds()); })
        ->Arg(n)
        ->Unit(benchmark::kMicrosecond);
  }
  for (const auto& spec : ChartIndicatorCatalog::all()) {
    const QString id = spec.id;
    benchmark::RegisterBenchmark(("Entry/" + id.toStdString() + "/1000000").c_str(), [id](benchmark::State& s) {
      entryAlone(s, id);
    })->Unit(benchmark::kMillisecond);
  }
  for (const auto& id : kReferenceStudies)
    benchmark::RegisterBenchmark(("FromCandles/" + id.toStdString() + "/1000000").c_str(), [id](benchmark::State& s) {
      entryFromCandles(s, id);
    })->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
