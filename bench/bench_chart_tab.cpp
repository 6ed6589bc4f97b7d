// The chart tab's page model with 200 open positions (40 on the page's EURUSD, the
// rest over XAUUSD, BTCUSD, USDJPY and EURJPY) under a stream of ticks.
// BM_ChartTabBarePipeline is the baseline: the same ticks through the socket with
// no page listening. BM_ChartTabSecondOfTicks plays one second at 1,000 ticks/s
// (a tick every millisecond, frames ending every 16 ms): rebuilds_per_frame is
// the goal's counter (at most one). BM_ChartTabBurstPerFrame puts 1,000 ticks in
// one frame. BM_ChartTabRebuild is one rebuild alone: what the chart gets (its
// positions and orders), the free margin over the live profit of every position,
// and the bar's two eligibility checks. BM_ChartTabPushedPrices merges a pushed
// list of the 200 positions that differ only in prices and profits (no rebuild).
#include <benchmark/benchmark.h>

#include <QApplication>

#include "bench_main.h"
#include "core/utils/frame_coalescer.h"
#include "features/forex/data/services/forex_web_socket_service.h"
#include "features/forex/presentation/models/forex_chart_page_model.h"
#include "forex_positions_rig.h"

using namespace qv;

namespace {

const std::array<bench::PositionSymbol, 5> kChartPositions{
    {{"EURUSD", 1.0852}, {"XAUUSD", 2034.5}, {"BTCUSD", 42150.0}, {"USDJPY", 149.32}, {"EURJPY", 162.05}}};
// Tuesday 15 December 2026, 12:00 UTC: the FX week is open.
constexpr qint64 kChartBenchNowMs = 1'797'336'000'000LL;

// The positions' terminal on EURUSD; with `withModel`, the chart tab's model on
// it. Kept to the end of the program.
struct ChartTabRig : bench::ForexPositionsRig {
  ForexChartPageModel* model = nullptr;

  ChartTabRig(int positions, bool withModel)
      : ForexPositionsRig(positions, kChartPositions, "GBPCHF", kChartBenchNowMs) {
    session->selectSymbol(QStringLiteral("EURUSD"));
    if (withModel) model = new ForexChartPageModel(services());
  }
};

// `count` price frames over the five symbols and GBPCHF, which moves no profit here.
QList<QString> chartTabFrames(int count, qint64 stampMs) {
  QList<QString> out;
  for (int i = 0; i < count; ++i) {
    const bool cross = i % 6 == 5;
    const double mid = cross ? 1.1321 : kChartPositions[std::size_t(i % 6)].mid;
    const double pip = mid * 1e-5;
    // Every quote differs from the symbol's previous one, so the socket passes each.
    const double m = mid + pip * double((i * 37) % 101 - 50) / 10;
    out.append(json::toQString(Json{
        {"type", "price"},
        {"symbol", cross ? "GBPCHF" : kChartPositions[std::size_t(i % 6)].symbol},
        {"bid", m - pip},
        {"ask", m + pip},
        {"price", m},
        {"timestamp", stampMs}}.dump()));
  }
  return out;
}

// The baseline: 1,000 ticks through the socket, nobody showing them, then the frame ends.
void BM_ChartTabBarePipeline(benchmark::State& state) {
  ChartTabRig& rig = *new ChartTabRig(200, false);
  const auto list = chartTabFrames(1000, kChartBenchNowMs);
  for (auto _ : state) {
    rig.playBurst(list);
  }
  state.SetItemsProcessed(state.iterations() * list.size());
}
BENCHMARK(BM_ChartTabBarePipeline)->Unit(benchmark::kMicrosecond);

// The same 1,000 ticks with the chart tab's model listening: one rebuild per frame.
void BM_ChartTabBurstPerFrame(benchmark::State& state) {
  ChartTabRig& rig = *new ChartTabRig(200, true);
  const auto list = chartTabFrames(1000, kChartBenchNowMs);
  const int rebuilds = rig.model->rebuilds();
  int64_t frames = 0;
  for (auto _ : state) {
    rig.playBurst(list);
    ++frames;
  }
  state.SetItemsProcessed(state.iterations() * list.size());
  state.counters["rebuilds_per_frame"] =
      double(rig.model->rebuilds() - rebuilds) / double(std::max<int64_t>(1, frames));
  state.counters["positions"] = double(rig.model->positions().size());
}
BENCHMARK(BM_ChartTabBurstPerFrame)->Unit(benchmark::kMicrosecond);

// One second at 1,000 ticks/s: a tick every millisecond, frames ending on the clock.
void BM_ChartTabSecondOfTicks(benchmark::State& state) {
  ChartTabRig& rig = *new ChartTabRig(200, true);
  const auto list = chartTabFrames(1000, kChartBenchNowMs);
  const int rebuilds = rig.model->rebuilds();
  for (auto _ : state) {
    for (const QString& frame : list) {
      rig.socket->handleText(frame);
      rig.clock.advance(1);
    }
    rig.clock.advance(1000);  // past the repeat window
  }
  state.SetItemsProcessed(state.iterations() * list.size());
  // Frames begun, the last part-frame of each second included.
  const double frames =
      double(state.iterations()) * double((1000 + FrameCoalescer::kFrameMs - 1) / FrameCoalescer::kFrameMs);
  state.counters["rebuilds_per_frame"] = double(rig.model->rebuilds() - rebuilds) / std::max(1.0, frames);
}
BENCHMARK(BM_ChartTabSecondOfTicks)->Unit(benchmark::kMillisecond);

// One rebuild after a tick moved the page's symbol.
void BM_ChartTabRebuild(benchmark::State& state) {
  ChartTabRig& rig = *new ChartTabRig(int(state.range(0)), true);
  const auto list = chartTabFrames(12, kChartBenchNowMs);
  qsizetype i = 0;
  for (auto _ : state) {
    state.PauseTiming();
    rig.socket->handleText(list[i]);
    if (++i == list.size()) i = 0;
    state.ResumeTiming();
    rig.model->rebuildNow();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["chart_positions"] = double(rig.model->view().positions.size());
}
BENCHMARK(BM_ChartTabRebuild)->Arg(200)->Unit(benchmark::kMicrosecond);

// The session's list of every position with new prices and profits: the snapshot test
// finds nothing to rebuild.
void BM_ChartTabPushedPrices(benchmark::State& state) {
  ChartTabRig& rig = *new ChartTabRig(int(state.range(0)), true);
  QList<ForexPosition> pushed;
  for (const ForexPosition& p : rig.model->positions()) pushed.append(p.copyWith(p.entryPrice * 1.001, 12.5));
  const int rebuilds = rig.model->rebuilds();
  for (auto _ : state) rig.model->takePositions(pushed);
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["rebuilds"] = double(rig.model->rebuilds() - rebuilds);
}
BENCHMARK(BM_ChartTabPushedPrices)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  return qv::bench::runWithSilentBackend<QApplication>(argc, argv);
}
