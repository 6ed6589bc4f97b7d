// The quotes tab under live ticks, on screen in a window tall enough to show all
// 26 symbols. Cases:
// - BM_TickPipeline: the bare socket pipeline (decode, sanity rules, latest price,
//   price signal, the session's listener) without any page: the floor under the tab.
// - BM_QuotesTab/<ticks per second>: 1,000 ticks per iteration spread over the 26
//   symbols at that rate on a manual clock, with every frame's rebuild and the
//   repaint of the list it causes; the time per iteration is the CPU time per
//   1,000 ticks, and "core_percent" the share of one core the tab takes at that rate
//   (26 symbols at 20 ticks/s each is 520/s; the goal is under 2 %).
// - BM_QuotesTabFrame/<ticks in the frame>: that many ticks within one frame, then
//   the frame's rebuild and repaint. The time per iteration is what one frame costs;
//   from two of them, the ticks per second the tab absorbs before a 16.7 ms frame is
//   missed follow (the ticks' slope and the frame's fixed cost).
// The board at scale, its symbols (26, 260, 2,600: the markets the backend lists,
// all shown) as the last argument:
// - BM_QuotesBoardPipeline/<symbols>: one tick of every symbol through the socket
//   and the session within one frame, no page: the baseline of the next.
// - BM_QuotesBoardBurst/<symbols>: the same with the tab on screen, then the
//   frame's rebuild of the rows that ticked and its repaint. Linear growth keeps
//   the time per tick (items_per_second) of both flat.
// - BM_QuotesBoardFrame/<symbols>: 26 ticks spread over the board in one frame,
//   with the rebuild and repaint: flat if a frame costs what ticked, not the board.
// - BM_QuotesBoardRebuild/<symbols>: every row worked out again and the list
//   laid out and repainted, as when the markets' statuses change.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QListView>
#include <QNetworkAccessManager>
#include <QVBoxLayout>

#include "backend/loopback_backend.h"
#include "bench_main.h"
#include "core/network/api_client.h"
#include "core/storage/in_memory_preferences_store.h"
#include "core/storage/in_memory_secure_store.h"
#include "core/time/clock.h"
#include "core/utils/frame_coalescer.h"
#include "features/forex/data/services/forex_service.h"
#include "features/forex/data/services/forex_session.h"
#include "features/forex/data/services/forex_web_socket_service.h"
#include "features/forex/presentation/pages/forex_quotes_page.h"
#include "forex_positions_rig.h"
#include "forex_tick_frames.h"

using namespace qv;
using namespace qv::bench;

namespace {

backend::LoopbackBackend* quotesBackend = nullptr;

// The backend lists the board's first `symbols` symbols as its markets, in four
// categories (the session asks for one market status per category).
void listMarkets(int symbols) {
  const char* const categories[] = {"Forex", "Metals", "Crypto", "Indices"};
  Json markets = Json::array();
  for (int s = 0; s < symbols; ++s) {
    const Quote& q = kQuotes[s % kSymbols];
    const bool fine = q.pip < 0.001;
    markets.push_back(Json{{"symbol", json::toStd(boardSymbol(s))},
                           {"category", categories[s % 4]},
                           {"status", "ACTIVE"},
                           {"precision", fine          ? 5
                                         : q.pip < 0.1 ? 3
                                                       : 2}});
  }
  quotesBackend->on("GET", QStringLiteral("/api/forex/market"), backend::Reply::json(Json{{"data", markets}}));
}

// A session on account a1 whose markets are the board's first `symbols` symbols,
// loaded from the loopback backend before measuring; the event loop does not run
// afterwards. Kept to the end of the program.
struct QuotesRig : ForexTerminalRig {
  QWidget* window = nullptr;
  ForexQuotesPage* page = nullptr;

  explicit QuotesRig(bool withPage, int symbols = kSymbols) : ForexTerminalRig(1'797'336'000'000LL) {
    listMarkets(symbols);
    auto started = session->initialize();
    waitFor([this, symbols] { return session->markets().size() == symbols; });
    auto subscribed = socket->subscribePrices(boardSymbols(symbols));
    if (!withPage) return;
    window = new QWidget;
    auto* column = new QVBoxLayout(window);
    column->setContentsMargins(0, 0, 0, 0);
    page = new ForexQuotesPage(services());
    column->addWidget(page);
    window->resize(700, 2000);
    window->show();
    QCoreApplication::processEvents();
  }

  static void waitFor(const std::function<bool()>& done) {
    for (int i = 0; i < 5000 && !done(); ++i) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
  }

  // Paints what the frame's rebuild marked dirty, as the window system would.
  void paint() const {
    if (window) QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
  }
};

void BM_TickPipeline(benchmark::State& state) {
  QuotesRig& rig = *new QuotesRig(false);
  const QList<QString> frames = makeFrames(400);
  qsizetype i = 0;
  for (auto _ : state) {
    rig.socket->handleText(frames[i]);
    if (++i == frames.size()) i = 0;
    rig.clock.advance(1);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TickPipeline);

void BM_QuotesTab(benchmark::State& state) {
  QuotesRig& rig = *new QuotesRig(true);
  const int rate = int(state.range(0));
  const QList<QString> frames = makeFrames(1000);  // 26,000 ticks, walked round
  const int before = rig.page->model()->rebuilds();
  // Microseconds between ticks at `rate`, kept as a fraction across ticks.
  const qint64 stepUs = 1'000'000 / rate;
  qint64 dueUs = 0;
  qsizetype i = 0;
  int64_t ticks = 0;
  for (auto _ : state) {
    for (int n = 0; n < 1000; ++n) {
      rig.socket->handleText(frames[i]);
      if (++i == frames.size()) i = 0;
      dueUs += stepUs;
      if (dueUs >= 1000) {
        const int before = rig.page->model()->rebuilds();
        rig.clock.advance(dueUs / 1000);
        dueUs %= 1000;
        if (rig.page->model()->rebuilds() != before) rig.paint();
      }
    }
    ticks += 1000;
  }
  state.SetItemsProcessed(ticks);
  state.counters["rebuilds_per_1000_ticks"] =
      double(rig.page->model()->rebuilds() - before) * 1000.0 / double(std::max<int64_t>(1, ticks));
  // CPU seconds per 1,000 ticks times thousands of ticks per second, in percent.
  state.counters["core_percent"] = benchmark::Counter(double(state.iterations()) * 10.0 / double(rate),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_QuotesTab)->Arg(520)->Arg(2600)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_QuotesTabFrame(benchmark::State& state) {
  QuotesRig& rig = *new QuotesRig(true);
  const int perFrame = int(state.range(0));
  const QList<QString> frames = makeFrames(1000);
  qsizetype i = 0;
  for (auto _ : state) {
    for (int n = 0; n < perFrame; ++n) {
      rig.socket->handleText(frames[i]);
      if (++i == frames.size()) i = 0;
    }
    rig.clock.advance(FrameCoalescer::kFrameMs);
    rig.paint();
    // Past the window in which a repeated quote is dropped.
    rig.clock.advance(1000);
  }
  state.SetItemsProcessed(state.iterations() * perFrame);
}
BENCHMARK(BM_QuotesTabFrame)->Arg(26)->Arg(520)->Unit(benchmark::kMicrosecond);

// One tick of each of `symbols` symbols, then the frame ends; rounds of them walked round.
void playBoard(QuotesRig& rig, const QList<QString>& frames, int symbols, qsizetype& round) {
  const qsizetype rounds = frames.size() / symbols;
  for (qsizetype k = round * symbols, end = k + symbols; k < end; ++k) rig.socket->handleText(frames[k]);
  if (++round == rounds) round = 0;
  rig.clock.advance(FrameCoalescer::kFrameMs);
  rig.paint();
  rig.clock.advance(1000);  // past the window in which a repeated quote is dropped
}

void BM_QuotesBoardPipeline(benchmark::State& state) {
  const int symbols = int(state.range(0));
  QuotesRig& rig = *new QuotesRig(false, symbols);
  const QList<QString> frames = makeFrames(4, symbols);
  qsizetype round = 0;
  for (auto _ : state) playBoard(rig, frames, symbols, round);
  state.SetItemsProcessed(state.iterations() * symbols);
}
BENCHMARK(BM_QuotesBoardPipeline)->Arg(26)->Arg(260)->Arg(2600)->Unit(benchmark::kMicrosecond);

void BM_QuotesBoardBurst(benchmark::State& state) {
  const int symbols = int(state.range(0));
  QuotesRig& rig = *new QuotesRig(true, symbols);
  const QList<QString> frames = makeFrames(4, symbols);
  const int before = rig.page->model()->rebuilds();
  qsizetype round = 0;
  for (auto _ : state) playBoard(rig, frames, symbols, round);
  state.SetItemsProcessed(state.iterations() * symbols);
  state.counters["rebuilds_per_frame"] =
      double(rig.page->model()->rebuilds() - before) / double(std::max<int64_t>(1, state.iterations()));
  state.counters["rows"] = double(rig.page->model()->rows().size());
}
BENCHMARK(BM_QuotesBoardBurst)->Arg(26)->Arg(260)->Arg(2600)->Unit(benchmark::kMicrosecond);

void BM_QuotesBoardFrame(benchmark::State& state) {
  const int symbols = int(state.range(0));
  QuotesRig& rig = *new QuotesRig(true, symbols);
  // Rounds of 26 ticks, each of a symbol spread evenly over the board.
  const QList<QString> all = makeFrames(4, symbols);
  QList<QString> frames;
  for (qsizetype r = 0; r < 4; ++r) {
    for (int k = 0; k < kSymbols; ++k) frames.append(all[r * symbols + qsizetype(k) * symbols / kSymbols]);
  }
  qsizetype round = 0;
  for (auto _ : state) playBoard(rig, frames, kSymbols, round);
  state.SetItemsProcessed(state.iterations() * kSymbols);
}
BENCHMARK(BM_QuotesBoardFrame)->Arg(26)->Arg(260)->Arg(2600)->Unit(benchmark::kMicrosecond);

void BM_QuotesBoardRebuild(benchmark::State& state) {
  const int symbols = int(state.range(0));
  QuotesRig& rig = *new QuotesRig(true, symbols);
  qsizetype round = 0;
  playBoard(rig, makeFrames(1, symbols), symbols, round);  // every row holds a price
  const ForexMarketStatusMap statuses;
  for (auto _ : state) {
    emit rig.session->marketStatusesStream(statuses);
    rig.clock.advance(FrameCoalescer::kFrameMs);
    rig.paint();
  }
  state.SetItemsProcessed(state.iterations() * symbols);
}
BENCHMARK(BM_QuotesBoardRebuild)->Arg(26)->Arg(260)->Arg(2600)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  backend::LoopbackBackend server;
  if (!server.start()) return 1;
  quotesBackend = &server;
  server.on(
      "GET", QStringLiteral("/api/forex/account"),
      backend::Reply::json(Json{
          {"data", Json::array({Json{{"id", "a1"}, {"accountId", "A-1"}, {"type", "LIVE"}, {"status", "ACTIVE"}}})}}));
  server.on("GET", QStringLiteral("/api/forex/market/status"),
            backend::Reply::json(Json{{"data", Json{{"isOpen", true}}}}));
  server.on("GET", QStringLiteral("/api/forex/market/ticker"), backend::Reply::json(Json{{"data", Json::array()}}));
  server.on("GET", QStringLiteral("/api/forex/trade/positions"), backend::Reply::json(Json{{"data", Json::array()}}));
  server.on("GET", QStringLiteral("/api/forex/trade/orders"), backend::Reply::json(Json{{"data", Json::array()}}));
  return runBenchmarksAgainst(argc, argv, server.baseUrl(), server.wsBaseUrl());
}
