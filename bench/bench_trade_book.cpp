// The trade tab with 200 open positions under a stream of ticks of their symbols.
// BM_TradeBookBarePipeline is the baseline: the same frames through the socket
// alone, with no page listening. BM_TradeBookBurstPerFrame sends 1,000 ticks
// within one frame, then ends the frame: the counters give the model's rebuilds and
// the page's renders per frame (one each is the goal). BM_TradeBookRebuild is one
// rebuild alone: the figures and the summary, and the page's render of them (the
// rows built take their new values in place);
// BM_TradeBookModelRebuild is the model's share of it. BM_TradeBookPaint paints the
// page once at 700 x 900, for scale: the toolkit paints only what is on screen.
// BM_TradeBookPushedChange is one pushed change of one position's stop with the
// page open (the session's merge, the model's rebuild, the page's render), with
// pushes 1 ms apart (the cache write shared by a second of them) or 1,000 ms apart
// (each with its own write); BM_TradeBookFill is one market-order fill, with fills
// 1 ms apart (the cache write shared by a second of them) or 1,000 ms apart (each
// with its own write). Their third argument is where the preferences are kept: 0
// in memory, 1 in a preferences file as in the application (the positions cache
// then in its own file, written on a worker). The scale benchmarks take the positions held as their first
// argument (10, 200, 2,000, 10,000), restored from the session's cache as the
// account's own. A benchmark whose book does not show all its positions (the
// loading state, say, with none) fails instead of measuring an empty page.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "bench_main.h"
#include "core/theme/app_fonts.h"
#include "core/utils/frame_coalescer.h"
#include "features/forex/data/services/forex_web_socket_service.h"
#include "features/forex/presentation/models/forex_trade_book_model.h"
#include "features/forex/presentation/pages/forex_trade_book_page.h"
#include "forex_positions_rig.h"

using namespace qv;

namespace {

const std::array<bench::PositionSymbol, 5> kBookPositions{
    {{"EURUSD", 1.0852}, {"XAUUSD", 2034.5}, {"BTCUSD", 42150.0}, {"USDJPY", 149.32}, {"GBPUSD", 1.2710}}};

// The positions' terminal; with `withBook`, the trade tab's model on it, and with
// `withPage` its page too. Kept to the end of the program.
struct TradeBookRig : bench::ForexPositionsRig {
  ForexTradeBookModel* model = nullptr;
  ForexTradeBookPage* page = nullptr;

  TradeBookRig(int positions, bool withBook, bool withPage,
               bench::PreferencesKind prefs = bench::PreferencesKind::memory)
      : ForexPositionsRig(positions, kBookPositions, "JPYUSD", 1'700'000'000'000LL, bench::PositionsLoad::cached,
                          prefs) {
    if (!withBook) return;
    if (withPage) {
      AppFonts::ensureLoaded();
      page = new ForexTradeBookPage({.services = services()});
      page->resize(700, 900);
      page->show();
      QCoreApplication::processEvents();
      model = page->model();
    } else {
      model = new ForexTradeBookModel(services());
    }
  }
};

// Fails the benchmark unless the book shows `positions` rows; counts them.
bool showsRows(benchmark::State& state, const TradeBookRig& rig, qsizetype positions) {
  const ForexTradeBookView& view = rig.model->view();
  state.counters["positions"] = double(view.positionRows);
  if (view.tickets == ForexTicketsShown::shown && view.positionRows == positions) return true;
  state.SkipWithError(qPrintable(QStringLiteral("the book shows %1 of its %2 positions (%3)")
                                     .arg(view.positionRows)
                                     .arg(positions)
                                     .arg(view.tickets == ForexTicketsShown::shown ? "shown" : "not shown")));
  return false;
}

QList<QString> tradeBookFrames(int count) {
  QList<QString> out;
  for (int i = 0; i < count; ++i) {
    const double mid = kBookPositions[std::size_t(i % 5)].mid;
    const double pip = mid * 1e-5;
    const double m = mid + (i % 2 ? 1 : -1) * pip * (1 + i % 3);
    out.append(json::toQString(Json{
        {"type", "price"},
        {"symbol", kBookPositions[std::size_t(i % 5)].symbol},
        {"bid", m - pip},
        {"ask", m + pip},
        {"price", m}}.dump()));
  }
  return out;
}

// The baseline: 1,000 ticks of the positions' symbols through the socket, nobody
// showing them, then the frame ends.
void BM_TradeBookBarePipeline(benchmark::State& state) {
  TradeBookRig& rig = *new TradeBookRig(int(state.range(0)), false, false);
  const auto list = tradeBookFrames(1000);
  for (auto _ : state) {
    rig.playBurst(list);
  }
  state.SetItemsProcessed(state.iterations() * list.size());
}
BENCHMARK(BM_TradeBookBarePipeline)->Arg(200)->Arg(10'000)->Unit(benchmark::kMicrosecond);

// The same 1,000 ticks with the trade tab open: one rebuild and one render per frame.
void BM_TradeBookBurstPerFrame(benchmark::State& state) {
  TradeBookRig& rig = *new TradeBookRig(int(state.range(0)), true, true);
  if (!showsRows(state, rig, state.range(0))) return;
  const auto list = tradeBookFrames(1000);
  const int rebuilds = rig.model->rebuilds();
  const int renders = rig.page->renders();
  int64_t frames = 0;
  for (auto _ : state) {
    rig.playBurst(list);
    ++frames;
  }
  state.SetItemsProcessed(state.iterations() * list.size());
  const double perFrame = double(std::max<int64_t>(1, frames));
  state.counters["rebuilds_per_frame"] = double(rig.model->rebuilds() - rebuilds) / perFrame;
  state.counters["renders_per_frame"] = double(rig.page->renders() - renders) / perFrame;
  showsRows(state, rig, state.range(0));
}
BENCHMARK(BM_TradeBookBurstPerFrame)->Arg(200)->Arg(10'000)->Unit(benchmark::kMicrosecond);

// One rebuild with the page rendering it, after a tick moved every symbol.
void BM_TradeBookRebuild(benchmark::State& state) {
  TradeBookRig& rig = *new TradeBookRig(int(state.range(0)), true, true);
  if (!showsRows(state, rig, state.range(0))) return;
  const auto list = tradeBookFrames(10);
  qsizetype i = 0;
  for (auto _ : state) {
    state.PauseTiming();
    rig.socket->handleText(list[i]);
    if (++i == list.size()) i = 0;
    state.ResumeTiming();
    rig.model->rebuildNow();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  showsRows(state, rig, state.range(0));
}
BENCHMARK(BM_TradeBookRebuild)->Arg(10)->Arg(200)->Arg(2'000)->Arg(10'000)->Unit(benchmark::kMicrosecond);

// The model's share: the live view, figures and summary without a page.
void BM_TradeBookModelRebuild(benchmark::State& state) {
  TradeBookRig& rig = *new TradeBookRig(int(state.range(0)), true, false);
  if (!showsRows(state, rig, state.range(0))) return;
  for (auto _ : state) rig.model->rebuildNow();
  state.SetItemsProcessed(state.iterations() * state.range(0));
  showsRows(state, rig, state.range(0));
}
BENCHMARK(BM_TradeBookModelRebuild)->Arg(10)->Arg(200)->Arg(2'000)->Arg(10'000)->Unit(benchmark::kMicrosecond);

// One paint of the page at 700 x 900 (the rows on screen).
void BM_TradeBookPaint(benchmark::State& state) {
  TradeBookRig& rig = *new TradeBookRig(int(state.range(0)), true, true);
  if (!showsRows(state, rig, state.range(0))) return;
  for (auto _ : state) benchmark::DoNotOptimize(rig.page->grab());
  showsRows(state, rig, state.range(0));
}
BENCHMARK(BM_TradeBookPaint)->Arg(10)->Arg(200)->Arg(2'000)->Arg(10'000)->Unit(benchmark::kMicrosecond);

// What the event loop does between two events: objects whose deletion was put off
// (the timers of finished delays) go. Without it they pile up over thousands of
// iterations and the manual clock looks through all of them at every step.
void dropDeferredDeletes() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// One pushed change of the stop of position 0 (its record replaced), the page open.
void BM_TradeBookPushedChange(benchmark::State& state) {
  TradeBookRig& rig = *new TradeBookRig(int(state.range(0)), true, true, bench::PreferencesKind(state.range(2)));
  if (!showsRows(state, rig, state.range(0))) return;
  const qint64 apartMs = state.range(1);
  std::array<QList<ForexPosition>, 2> pushes;
  for (std::size_t k = 0; k < pushes.size(); ++k) {
    ForexPosition p = rig.position(0, kBookPositions[0]);
    p.stopLossPrice = kBookPositions[0].mid * (k ? 0.98 : 0.99);
    pushes[k] = {p};
  }
  std::size_t k = 0;
  const int rebuilds = rig.model->rebuilds();
  for (auto _ : state) {
    emit rig.socket->positionsStream(pushes[k]);
    k = 1 - k;
    rig.clock.advance(apartMs);
    state.PauseTiming();
    dropDeferredDeletes();
    state.ResumeTiming();
  }
  state.counters["rebuilds_per_push"] =
      double(rig.model->rebuilds() - rebuilds) / double(std::max<int64_t>(1, state.iterations()));
  showsRows(state, rig, state.range(0));
}
BENCHMARK(BM_TradeBookPushedChange)
    ->ArgsProduct({{10, 200, 2'000, 10'000}, {1, 1'000}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

// One market-order fill, the page open, fills `ms apart` (1: the cache write
// shared by a second of them; 1,000: each with its own write); the position is
// closed again outside the measurement, so the book keeps its size.
void BM_TradeBookFill(benchmark::State& state) {
  TradeBookRig& rig = *new TradeBookRig(int(state.range(0)), true, true, bench::PreferencesKind(state.range(2)));
  if (!showsRows(state, rig, state.range(0))) return;
  const qint64 apartMs = state.range(1);
  int64_t n = 0;
  for (auto _ : state) {
    const QString id = QStringLiteral("fill-%1").arg(n++);
    rig.session->applyOptimisticEntryFromOrderResult(Json{{"positionId", json::toStd(id)}, {"entryPrice", 1.0852}},
                                                     QStringLiteral("a1"), 100, QStringLiteral("MARKET"),
                                                     QStringLiteral("BUY"), 1.0852, 0.01, QStringLiteral("EURUSD"));
    rig.clock.advance(apartMs);
    state.PauseTiming();
    rig.session->applyOptimisticClose(id);
    rig.clock.advance(apartMs);
    dropDeferredDeletes();
    state.ResumeTiming();
  }
  showsRows(state, rig, state.range(0));
}
BENCHMARK(BM_TradeBookFill)->ArgsProduct({{10, 200, 2'000, 10'000}, {1, 1'000}, {0, 1}})->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  return qv::bench::runWithSilentBackend<QApplication>(argc, argv);
}
