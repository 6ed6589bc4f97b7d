// The chart's indicator studies: each entry alone over a long series kept as
// columns (the form the reference C library reads), the studies the reference
// also computes again from candle records, and the recompute the chart runs on
// every redraw, with its heap allocations.
#include <benchmark/benchmark.h>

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
  recompute(state, {"ema-20", "ema-50", "sma-200", "bb-20", "ichimoku", "psar", "vwap", "rsi-14", "macd", "stoch"});
}

void allEntries(benchmark::State& state) {
  QStringList ids;
  for (const auto& spec : ChartIndicatorCatalog::all()) ids << spec.id;
  recompute(state, ids);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::RegisterBenchmark("ChartRecompute/typical10/1500", typicalTen)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("ChartRecompute/all68/1500", allEntries)->Unit(benchmark::kMicrosecond);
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
