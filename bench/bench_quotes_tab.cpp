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
// - BM_PositionsRefresh/<positions>: a refresh of the open positions whose answer
//   holds that many (10,000 is about 5 MB), fetched from the loopback backend with
//   the quotes tab on screen. The backend runs on a thread of its own, so only the
//   client's work counts. Per refresh, the longest the event loop was kept from
//   turning (a heartbeat timer's longest gap, in the interface thread's own
//   processor time): "block_ms_median" is the typical refresh, "block_ms_max" the
//   worst of the run, "block_ms_first" the first one (it also sends the socket its
//   position ids); "block_wall_ms_max" in wall time, which on a loaded machine also
//   holds other programs' turns. What the window waits for; the goal is 16 ms at
//   10,000.
// - BM_PositionsAnswerReadInline/<positions>: the baseline, the same answer parsed
//   and made into records on the calling thread, as the interface thread did it.
// - BM_PositionsAnswerRead/<positions>/<reader>: the answer read into records by the
//   fast reader (1) or the lenient one (0), with the peak of resident memory per
//   answer size.
// - BM_PositionsPush/<positions>: the backend pushes a list of that many open
//   positions over the socket (10,000 is about 3 MB; every other push changes each
//   stop-loss, so each one merges) with the quotes tab on screen; the interface
//   thread's longest block until the session has merged it, as for the refresh.
// - BM_PositionsPushInline/<positions>: the baseline, the same frame handed to the
//   socket on the interface thread (read there, as every frame was before).
// - BM_HostileFrames/<shape>: four socket frames of a million items each handed to
//   the socket one after another, then the frame's rebuild and repaint of the tab.
//   Shape 0: four frames of a million positions (27 MB each); shape 1: four frames of a
//   million items under the socket's 4 MB cap (empty positions, numbers, empty
//   lists). Counters: resident memory before, its peak above that per frame size
//   (goal: at most 4), after the frames are handled and freed against before (goal:
//   within 20 %), and the time until the tab has repainted (goal: within 1 s).
// - BM_HostileRefresh: a refresh whose 14 MB answer lists a million positions; the
//   same memory counters and the event loop's longest gap.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QListView>
#include <QNetworkAccessManager>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebSocket>
#include <algorithm>
#include <ctime>

#include "backend/loopback_backend.h"
#include "bench_main.h"
#include "core/network/api_client.h"
#include "core/storage/in_memory_preferences_store.h"
#include "core/storage/in_memory_secure_store.h"
#include "core/time/clock.h"
#include "core/utils/frame_coalescer.h"
#include "core/utils/release_memory.h"
#include "features/forex/data/services/forex_positions_reader.h"
#include "features/forex/data/services/forex_service.h"
#include "features/forex/data/services/forex_session.h"
#include "features/forex/data/services/forex_web_socket_service.h"
#include "features/forex/presentation/pages/forex_quotes_page.h"
#include "forex_positions_rig.h"
#include "forex_tick_frames.h"

using namespace qv;
using namespace qv::bench;

namespace {

// The loopback backend on a thread of its own: writing a 3 MB answer is the
// server's work, not the client's, and must not land in the client's event loop.
class BackendThread {
 public:
  BackendThread() {
    thread_.start();
    context_.moveToThread(&thread_);
    onThread([this] {
      server_ = new backend::LoopbackBackend;
      started_ = server_->start();
    });
  }
  ~BackendThread() {
    onThread([this] { delete server_; });
    thread_.quit();
    thread_.wait();
  }
  bool started() const { return started_; }
  QString baseUrl() const { return baseUrl_; }
  QString wsBaseUrl() const { return wsBaseUrl_; }
  // Runs `change` on the backend's thread and returns once it ran.
  void configure(const std::function<void(backend::LoopbackBackend&)>& change) {
    onThread([this, &change] { change(*server_); });
  }
  void readAddresses() {
    onThread([this] {
      baseUrl_ = server_->baseUrl();
      wsBaseUrl_ = server_->wsBaseUrl();
    });
  }

 private:
  void onThread(const std::function<void()>& work) {
    QMetaObject::invokeMethod(&context_, work, Qt::BlockingQueuedConnection);
  }

  QThread thread_;
  QObject context_;
  backend::LoopbackBackend* server_ = nullptr;
  bool started_ = false;
  QString baseUrl_;
  QString wsBaseUrl_;
};

BackendThread* quotesBackend = nullptr;

void serve(const QByteArray& method, const QString& path, const backend::Reply& reply) {
  quotesBackend->configure([&](backend::LoopbackBackend& server) { server.on(method, path, reply); });
}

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
  serve("GET", QStringLiteral("/api/forex/market"), backend::Reply::json(Json{{"data", markets}}));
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

  // At most 60 s: the answers come from the backend's own thread.
  static void waitFor(const std::function<bool()>& done) {
    QElapsedTimer limit;
    limit.start();
    while (!done() && limit.elapsed() < 60'000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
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

// Resident memory now, in MB (/proc/self/statm).
double residentMb() {
  QFile statm(QStringLiteral("/proc/self/statm"));
  if (!statm.open(QIODevice::ReadOnly)) return 0;
  const QList<QByteArray> fields = statm.readAll().split(' ');
  if (fields.size() < 2) return 0;
  return double(fields[1].toLongLong()) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The peak of resident memory since the last resetPeakResident(), in MB (VmHWM).
double peakResidentMb() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("VmHWM:")) return double(line.mid(6).trimmed().split(' ').first().toLongLong()) / 1024.0;
  }
  return 0;
}

void resetPeakResident() {
  QFile refs(QStringLiteral("/proc/self/clear_refs"));
  if (refs.open(QIODevice::WriteOnly)) refs.write("5");
}

// This thread's processor time, in ns.
qint64 threadCpuNs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// The longest the event loop was kept from turning while it is watched: a zero
// timer notes each turn. Counted in this thread's processor time between two turns
// (what the interface thread itself spent), so other programs on a loaded machine
// do not count; the wall time between turns is kept too.
struct LoopWatch {
  QTimer heartbeat;
  QElapsedTimer sinceTurn;
  qint64 cpuAtTurn = threadCpuNs();
  qint64 longestNs = 0;
  qint64 longestWallNs = 0;
  LoopWatch() {
    heartbeat.setInterval(0);
    QObject::connect(&heartbeat, &QTimer::timeout, [this] {
      const qint64 cpu = threadCpuNs();
      longestNs = std::max(longestNs, cpu - cpuAtTurn);
      longestWallNs = std::max(longestWallNs, sinceTurn.nsecsElapsed());
      cpuAtTurn = cpu;
      sinceTurn.restart();
    });
    sinceTurn.start();
    heartbeat.start();
  }
  double longestMs() const { return double(longestNs) / 1e6; }
  double longestWallMs() const { return double(longestWallNs) / 1e6; }
};

// Turns the event loop until `done`, at most 60 s.
void runLoopUntil(const std::function<bool()>& done) {
  QElapsedTimer limit;
  limit.start();
  while (!done() && limit.elapsed() < 60'000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Refreshes the tickets and turns the event loop until the refresh ends; gives the
// longest the loop was kept from turning meanwhile, in ms.
double refreshWatched(QuotesRig& rig, double* wallMs = nullptr) {
  LoopWatch watch;
  bool done = false;
  auto refreshing = [&]() -> QCoro::Task<void> {
    co_await rig.session->refreshTickets();
    done = true;
  };
  auto task = refreshing();
  runLoopUntil([&] { return done; });
  if (wallMs) *wallMs = std::max(*wallMs, watch.longestWallMs());
  return watch.longestMs();
}

QByteArray positionsAnswer(int count) {
  QByteArray body = R"({"data":[)";
  for (int i = 0; i < count; ++i) {
    const Quote& q = kQuotes[i % kSymbols];
    if (i > 0) body += ',';
    body += QStringLiteral(R"({"id":"pos-%1","accountId":"a1","symbol":"%2","side":"%3","lots":%4,)"
                           R"("entryPrice":%5,"currentPrice":%5,"profit":1.25,"swap":-0.1,"commission":-0.5,)"
                           R"("stopLoss":%6,"takeProfit":null,"openedAt":"2024-01-15T10:%7:00.000Z",)"
                           R"("status":"OPEN","leverage":100,"comment":"opened from the desktop terminal"})")
                .arg(100000 + i)
                .arg(QLatin1String(q.symbol))
                .arg(QLatin1String(i % 2 ? "SELL" : "BUY"))
                .arg(0.01 * (1 + i % 9))
                .arg(q.mid)
                .arg(q.mid * 0.99)
                .arg(i % 60, 2, 10, QLatin1Char('0'))
                .toUtf8();
  }
  body += "]}";
  return body;
}

void servePositions(const QByteArray& body) {
  backend::Reply reply = backend::Reply::text(body);
  reply.contentType = "application/json";
  serve("GET", QStringLiteral("/api/forex/trade/positions"), reply);
}

void BM_PositionsRefresh(benchmark::State& state) {
  QuotesRig& rig = *new QuotesRig(true);
  const int count = int(state.range(0));
  const QByteArray body = positionsAnswer(count);
  servePositions(body);
  QList<double> blocks;
  double wallMs = 0;
  for (auto _ : state) blocks.append(refreshWatched(rig, &wallMs));
  if (rig.session->openPositions().size() != count) state.SkipWithError("the refresh did not hold every position");
  state.counters["block_ms_first"] = blocks.isEmpty() ? 0 : blocks.first();
  std::sort(blocks.begin(), blocks.end());
  state.counters["answer_mb"] = double(body.size()) / (1024.0 * 1024.0);
  state.counters["block_ms_median"] = blocks.isEmpty() ? 0 : blocks[blocks.size() / 2];
  state.counters["block_ms_max"] = blocks.isEmpty() ? 0 : blocks.last();
  state.counters["block_wall_ms_max"] = wallMs;
  servePositions(R"({"data":[]})");
}
BENCHMARK(BM_PositionsRefresh)->Arg(200)->Arg(10000)->Iterations(12)->Unit(benchmark::kMillisecond);

// A "position_update" frame of `count` positions; `moved` gives every stop-loss
// one more digit, so each record differs from the other frame's.
QString positionsFrame(int count, bool moved) {
  QByteArray frame = R"({"type":"position_update",)" + positionsAnswer(count).mid(1);
  if (moved) frame.replace(R"(,"takeProfit")", R"(1,"takeProfit")");
  return QString::fromUtf8(frame);
}

// The quotes tab's session on account a1 with its socket open to the backend.
QuotesRig& pushRig() {
  QuotesRig& rig = *new QuotesRig(true);
  auto positions = rig.socket->ensurePositionsSocket();
  QuotesRig::waitFor([&] { return rig.socket->isConnected(); });
  return rig;
}

void BM_PositionsPush(benchmark::State& state) {
  QuotesRig& rig = pushRig();
  const int count = int(state.range(0));
  const QList<QString> frames = {positionsFrame(count, false), positionsFrame(count, true)};
  QList<double> blocks;
  double wallMs = 0;
  qsizetype i = 0;
  int merged = 0;
  QObject::connect(rig.session.get(), &ForexSession::openPositionsStream, [&merged] { ++merged; });
  for (auto _ : state) {
    const int before = merged;
    const QString& frame = frames[i++ % 2];
    LoopWatch watch;
    // To this rig's socket alone: the rigs of earlier cases stay connected.
    quotesBackend->configure([&frame](backend::LoopbackBackend& server) {
      server.lastPeer(QStringLiteral("/api/ws/forex/prices"))->socket->sendTextMessage(frame);
    });
    runLoopUntil([&] { return merged != before; });
    wallMs = std::max(wallMs, watch.longestWallMs());
    blocks.append(watch.longestMs());
  }
  if (rig.session->openPositions().size() != count) state.SkipWithError("the pushes did not hold every position");
  std::sort(blocks.begin(), blocks.end());
  state.counters["frame_mb"] = double(frames[0].toUtf8().size()) / (1024.0 * 1024.0);
  state.counters["block_ms_median"] = blocks.isEmpty() ? 0 : blocks[blocks.size() / 2];
  state.counters["block_ms_max"] = blocks.isEmpty() ? 0 : blocks.last();
  state.counters["block_wall_ms_max"] = wallMs;
}
BENCHMARK(BM_PositionsPush)->Arg(10000)->Iterations(12)->Unit(benchmark::kMillisecond);

void BM_PositionsPushInline(benchmark::State& state) {
  QuotesRig& rig = *new QuotesRig(true);
  const int count = int(state.range(0));
  const QList<QString> frames = {positionsFrame(count, false), positionsFrame(count, true)};
  qsizetype i = 0;
  for (auto _ : state) rig.socket->handleText(frames[i++ % 2]);
  if (rig.session->openPositions().size() != count) state.SkipWithError("the pushes did not hold every position");
}
BENCHMARK(BM_PositionsPushInline)->Arg(10000)->Iterations(12)->Unit(benchmark::kMillisecond);

void BM_PositionsAnswerReadInline(benchmark::State& state) {
  const QByteArray body = positionsAnswer(int(state.range(0)));
  for (auto _ : state) {
    const Json parsed = json::parse(std::string_view(body.constData(), std::size_t(body.size())));
    QList<ForexPosition> rows;
    for (const Json& row : parsed["data"]) rows.append(ForexPosition::fromJson(row));
    benchmark::DoNotOptimize(rows);
  }
}
BENCHMARK(BM_PositionsAnswerReadInline)->Arg(200)->Arg(10000)->Unit(benchmark::kMillisecond);

// Reads the answer of <positions> into records with the fast reader (<reader> 1) or,
// the baseline, the lenient one (0: the whole answer parsed into a tree first), as
// the refresh does on its worker thread. Counter "peak_x": the peak of resident
// memory above its level before the read, per answer size (goal: at most 4).
void BM_PositionsAnswerRead(benchmark::State& state) {
  const QByteArray answer = positionsAnswer(int(state.range(0)));
  const bool fast = state.range(1) == 1;
  // With room past its end, as a large answer comes out of the HTTP layer.
  QByteArray body(answer.size() + 64, ' ');
  body.resize(answer.size());
  std::copy(answer.cbegin(), answer.cend(), body.begin());
  double worstPeak = 0;
  for (auto _ : state) {
    state.PauseTiming();
    releaseFreedMemory();
    const double before = residentMb();
    resetPeakResident();
    state.ResumeTiming();
    {
      QList<ForexPosition> rows = fast ? readPositionsAnswer(body)
                                       : readPositionsAnswerLeniently(std::string_view(body.constData(), body.size()));
      benchmark::DoNotOptimize(rows);
      state.PauseTiming();
      worstPeak = std::max(worstPeak, peakResidentMb() - before);
      if (rows.size() != state.range(0)) state.SkipWithError("the answer did not give every position");
    }
    state.ResumeTiming();
  }
  state.counters["answer_mb"] = double(body.size()) / (1024.0 * 1024.0);
  state.counters["peak_x"] = worstPeak / (double(body.size()) / (1024.0 * 1024.0));
}
BENCHMARK(BM_PositionsAnswerRead)
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Args({200, 0})
    ->Args({200, 1})
    ->Iterations(6)
    ->Unit(benchmark::kMillisecond);

// A frame of `type` whose `key` holds a million copies of `item`.
QString millionFrame(const char* type, const char* key, const QByteArray& item, const QByteArray& around = {}) {
  QByteArray frame = QByteArray(R"({"type":")") + type + R"(",)" + around + '"' + key + R"(":[)";
  frame.reserve(frame.size() + 1'000'000 * (item.size() + 1) + 4);
  for (int i = 0; i < 1'000'000; ++i) {
    if (i > 0) frame += ',';
    frame += item;
  }
  frame += "]}";
  return QString::fromUtf8(frame);
}

// A frame of a million positions (about 27 MB), far past the socket's cap.
QString millionPositionsFrame(int n) {
  QByteArray frame = R"({"type":"position_update","data":[)";
  frame.reserve(17'000'000);
  for (int i = 0; i < 1'000'000; ++i) {
    if (i > 0) frame += ',';
    frame += R"({"id":")" + QByteArray::number(n * 10'000'000 + i) + R"(","s":"OPEN"})";
  }
  frame += "]}";
  return QString::fromUtf8(frame);
}

void BM_HostileFrames(benchmark::State& state) {
  QuotesRig& rig = *new QuotesRig(true);
  QList<QString> frames;
  if (state.range(0) == 0) {
    for (int n = 0; n < 4; ++n) frames.append(millionPositionsFrame(n));
  } else {
    frames = {millionFrame("position_update", "data", "{}"), millionFrame("position_update", "data", "0"),
              millionFrame("price", "bid", "0", R"("symbol":"EURUSD",)"), millionFrame("order_update", "data", "[]")};
  }
  qsizetype largest = 0;
  for (const QString& f : frames) largest = std::max(largest, f.toUtf8().size());
  double before = 0, peakAbove = 0, after = 0, repaintMs = 0;
  for (auto _ : state) {
    rig.clock.advance(1000);
    rig.paint();
    before = residentMb();
    resetPeakResident();
    QElapsedTimer repaint;
    repaint.start();
    for (const QString& frame : frames) rig.socket->handleText(frame);
    rig.clock.advance(FrameCoalescer::kFrameMs);
    rig.paint();
    repaintMs = double(repaint.nsecsElapsed()) / 1e6;
    peakAbove = peakResidentMb() - before;
    after = residentMb();
  }
  const double frameMb = double(largest) / (1024.0 * 1024.0);
  state.counters["frame_mb"] = frameMb;
  state.counters["rss_before_mb"] = before;
  state.counters["peak_above_per_frame"] = peakAbove / frameMb;
  state.counters["after_vs_before_pct"] = (after - before) / before * 100.0;
  state.counters["repaint_ms"] = repaintMs;
  state.counters["positions_held"] = double(rig.session->openPositions().size());
}
BENCHMARK(BM_HostileFrames)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_HostileRefresh(benchmark::State& state) {
  QuotesRig& rig = *new QuotesRig(true);
  QByteArray body = R"({"data":[)";
  body.reserve(15'000'000);
  for (int i = 0; i < 1'000'000; ++i) {
    if (i > 0) body += ',';
    body += R"({"i":)" + QByteArray::number(1'000'000 + i) + '}';
  }
  body += "]}";
  double before = 0, peakAbove = 0, after = 0, blockMs = 0, wallMs = 0;
  for (auto _ : state) {
    servePositions(body);
    rig.paint();
    before = residentMb();
    resetPeakResident();
    blockMs = refreshWatched(rig, &wallMs);
    servePositions(R"({"data":[]})");
    peakAbove = peakResidentMb() - before;
    after = residentMb();
  }
  const double answerMb = double(body.size()) / (1024.0 * 1024.0);
  state.counters["answer_mb"] = answerMb;
  state.counters["rss_before_mb"] = before;
  state.counters["peak_above_per_answer"] = peakAbove / answerMb;
  state.counters["after_vs_before_pct"] = (after - before) / before * 100.0;
  state.counters["block_ms_max"] = blockMs;
  state.counters["block_wall_ms_max"] = wallMs;
  state.counters["positions_held"] = double(rig.session->openPositions().size());
}
BENCHMARK(BM_HostileRefresh)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  BackendThread server;
  if (!server.started()) return 1;
  server.readAddresses();
  quotesBackend = &server;
  serve(
      "GET", QStringLiteral("/api/forex/account"),
      backend::Reply::json(Json{
          {"data", Json::array({Json{{"id", "a1"}, {"accountId", "A-1"}, {"type", "LIVE"}, {"status", "ACTIVE"}}})}}));
  serve("GET", QStringLiteral("/api/forex/market/status"),
        backend::Reply::json(Json{{"data", Json{{"isOpen", true}}}}));
  serve("GET", QStringLiteral("/api/forex/market/ticker"), backend::Reply::json(Json{{"data", Json::array()}}));
  serve("GET", QStringLiteral("/api/forex/trade/positions"), backend::Reply::json(Json{{"data", Json::array()}}));
  serve("GET", QStringLiteral("/api/forex/trade/orders"), backend::Reply::json(Json{{"data", Json::array()}}));
  return runBenchmarksAgainst(argc, argv, server.baseUrl(), server.wsBaseUrl());
}
