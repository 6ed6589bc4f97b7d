// The bottom bar's trade pill under a stream of ticks: a tick of a symbol without
// an open position must cost no more than a set lookup after the socket's own
// pipeline, a burst for an open position's symbol must cost one rebuild per frame,
// and the rebuild itself (the sum over the active account's positions) is measured
// alone: BM_PillRebuild sums every position's profit (the baseline),
// BM_PillTrackerRebuild is the tracker's rebuild from its kept sums. The "rebuilds"
// counters give rebuilds per tick and per frame.
#include <benchmark/benchmark.h>

#include <QNetworkAccessManager>

#include "bench_main.h"
#include "core/network/api_client.h"
#include "core/storage/in_memory_preferences_store.h"
#include "core/storage/in_memory_secure_store.h"
#include "core/time/clock.h"
#include "core/utils/frame_coalescer.h"
#include "features/forex/data/services/forex_service.h"
#include "features/forex/data/services/forex_session.h"
#include "features/forex/data/services/forex_web_socket_service.h"
#include "features/home/presentation/models/trade_pill_tracker.h"
#include "features/home/presentation/utils/trade_pnl.h"

using namespace qv;

namespace {

const char* const kHeld[] = {"EURUSD", "XAUUSD", "BTCUSD", "USDJPY", "NAS100"};
const double kMids[] = {1.0852, 2034.5, 42150.0, 149.32, 16820.0};

// A session on account a1 holding `positions` positions spread over five symbols,
// and a tracker following it. Kept to the end of the program.
struct PillRig {
  std::shared_ptr<InMemorySecureStore> secure = std::make_shared<InMemorySecureStore>();
  ManualClock clock;
  std::shared_ptr<ForexWebSocketService> socket;
  std::shared_ptr<ForexSession> session;
  TradePillTracker* tracker;

  explicit PillRig(int positions) {
    auto client = std::make_shared<ApiClient>(std::make_shared<QNetworkAccessManager>(), secure);
    socket = std::make_shared<ForexWebSocketService>(secure, clock);
    session = std::make_shared<ForexSession>(std::make_shared<ForexService>(client, clock), socket,
                                             std::make_shared<InMemoryPreferencesStore>(), clock);
    session->selectAccountById(QStringLiteral("a1"));
    auto subscribed = socket->subscribePrices({"EURUSD", "GBPUSD", "XAUUSD", "BTCUSD", "USDJPY", "NAS100"});
    // Market orders the server accepted, shown at once as open positions.
    for (int i = 0; i < positions; ++i) {
      const double mid = kMids[i % 5];
      session->applyOptimisticEntryFromOrderResult(
          Json{{"positionId", json::toStd(QStringLiteral("pos-%1").arg(i))}, {"entryPrice", mid}}, QStringLiteral("a1"),
          100, QStringLiteral("MARKET"), i % 2 ? QStringLiteral("SELL") : QStringLiteral("BUY"), mid,
          0.01 * (1 + i % 7), QString::fromLatin1(kHeld[i % 5]));
    }
    tracker = new TradePillTracker(session, socket, clock);
    tracker->rebuildNow();
  }
};

QList<QString> frames(const char* symbol, double mid, double pip, int count) {
  QList<QString> out;
  for (int i = 0; i < count; ++i) {
    const double m = mid + (i % 2 ? 1 : -1) * pip * (1 + i % 3);
    out.append(json::toQString(
        Json{{"type", "price"}, {"symbol", symbol}, {"bid", m - pip}, {"ask", m + pip}, {"price", m}}.dump()));
  }
  return out;
}

// Ticks of a subscribed symbol without a position: the socket's pipeline plus the
// tracker's lookup; no rebuild may follow.
void BM_PillTicksOfOtherSymbols(benchmark::State& state) {
  PillRig& rig = *new PillRig(50);  // kept to the end of the program
  const auto list = frames("GBPUSD", 1.2710, 0.0001, 400);
  const int before = rig.tracker->rebuilds();
  qsizetype i = 0;
  for (auto _ : state) {
    rig.socket->handleText(list[i]);
    if (++i == list.size()) i = 0;
    rig.clock.advance(1);
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["rebuilds"] = double(rig.tracker->rebuilds() - before);
}
BENCHMARK(BM_PillTicksOfOtherSymbols);

// 1,000 ticks of an open position's symbol within one frame, then the frame ends.
void BM_PillBurstPerFrame(benchmark::State& state) {
  PillRig& rig = *new PillRig(50);  // kept to the end of the program
  const auto list = frames("EURUSD", 1.0852, 0.0001, 1000);
  const int before = rig.tracker->rebuilds();
  int64_t bursts = 0;
  for (auto _ : state) {
    for (const QString& frame : list) rig.socket->handleText(frame);
    rig.clock.advance(FrameCoalescer::kFrameMs);
    // Past the repeat window, so the next burst's quotes count as new.
    rig.clock.advance(1000);
    ++bursts;
  }
  state.SetItemsProcessed(state.iterations() * list.size());
  state.counters["rebuilds_per_frame"] =
      double(rig.tracker->rebuilds() - before) / double(std::max<int64_t>(1, bursts));
}
BENCHMARK(BM_PillBurstPerFrame)->Unit(benchmark::kMicrosecond);

// One rebuild: the live profit of every position of the active account, summed.
void BM_PillRebuild(benchmark::State& state) {
  PillRig& rig = *new PillRig(int(state.range(0)));  // kept to the end of the program
  for (auto _ : state) benchmark::DoNotOptimize(activeFloatingPnl(rig.session.get(), rig.socket.get(), rig.clock));
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["positions"] =
      double(positionsOfAccount(rig.session->openPositions(), rig.session->activeAccount()).size());
}
BENCHMARK(BM_PillRebuild)->Arg(10)->Arg(200)->Arg(10'000);

// The tracker's own rebuild of the same total (sums kept per symbol and side), beside
// BM_PillRebuild, the sum over every position it did per frame before.
void BM_PillTrackerRebuild(benchmark::State& state) {
  PillRig& rig = *new PillRig(int(state.range(0)));  // kept to the end of the program
  for (auto _ : state) {
    rig.tracker->rebuildNow();
    benchmark::DoNotOptimize(rig.tracker->total());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PillTrackerRebuild)->Arg(10)->Arg(200)->Arg(10'000);

}  // namespace

int main(int argc, char** argv) {
  return qv::bench::runWithSilentBackend(argc, argv);
}
