// The forex tick pipeline on one core: a socket text frame is decoded, screened
// by the tick sanity rules, stored as the latest price, published on the price
// signal and seen by the session's listener (which writes the prices cache at most
// every 4 s). A news burst is about 2,500 ticks a second; the goal is 1,000,000,
// set beside a bare simdjson parse of the same frames. Also: the price hub under
// a burst of 1,000 ticks for 26 symbols in one frame with three pages listening,
// and the session's merge of a pushed list of 500 positions of the active account,
// each merge benchmark failing unless the session holds them. BM_IdleStream plays
// four seconds of an idle quotes stream (26 symbols, a tick every 20 ms) through
// the socket and the session, the prices cache kept in memory (/0, the baseline)
// or in the preferences file on disk (/1: the store rewrites its file through
// QSaveFile on every write; /2: the same file also holding 4 MB, the size of the
// cache of 10,000 open positions, rewritten with every prices write); price_writes
// counts the cache writes per four seconds.
#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <QNetworkAccessManager>
#include <QTemporaryDir>

#include "bench_main.h"
#include "core/network/api_client.h"
#include "core/storage/file_preferences_store.h"
#include "core/storage/in_memory_preferences_store.h"
#include "core/storage/in_memory_secure_store.h"
#include "core/time/clock.h"
#include "core/utils/frame_coalescer.h"
#include "features/forex/data/services/forex_service.h"
#include "features/forex/data/services/forex_session.h"
#include "features/forex/data/services/forex_web_socket_service.h"
#include "features/forex/presentation/services/forex_price_hub.h"
#include "forex_tick_frames.h"

using namespace qv;
using namespace qv::bench;

namespace {

// The session and socket of one benchmark; kept to the end of the program, so no
// teardown with requests in flight runs between measurements.
struct Pipeline {
  std::shared_ptr<InMemorySecureStore> secure = std::make_shared<InMemorySecureStore>();
  std::shared_ptr<PreferencesStore> prefs;
  ManualClock clock;
  std::shared_ptr<ForexWebSocketService> socket;
  std::unique_ptr<ForexSession> session;

  explicit Pipeline(std::shared_ptr<PreferencesStore> store = std::make_shared<InMemoryPreferencesStore>())
      : prefs(std::move(store)) {
    auto client = std::make_shared<ApiClient>(std::make_shared<QNetworkAccessManager>(), secure);
    socket = std::make_shared<ForexWebSocketService>(secure, clock);
    session = std::make_unique<ForexSession>(std::make_shared<ForexService>(client, clock), socket, prefs, clock);
    QStringList symbols;
    for (const Quote& q : kQuotes) symbols.append(q.symbol);
    auto started = session->initialize();
    auto subscribed = socket->subscribePrices(symbols);
  }
};

Pipeline& newPipeline() {
  return *new Pipeline;
}

void BM_TickPipeline(benchmark::State& state) {
  Pipeline& p = newPipeline();
  const QList<QString> frames = makeFrames(400);
  int64_t accepted = 0;
  QObject::connect(p.socket.get(), &ForexWebSocketService::pricesStream, p.session.get(),
                   [&accepted](const ForexPriceTick&) { ++accepted; });
  qsizetype i = 0;
  for (auto _ : state) {
    p.socket->handleText(frames[i]);
    if (++i == frames.size()) i = 0;
    p.clock.advance(1);  // a millisecond between ticks: the cache is written every 4,000 ticks
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["accepted"] = benchmark::Counter(double(accepted) / double(std::max<int64_t>(1, state.iterations())));
}
BENCHMARK(BM_TickPipeline);

// The same frames parsed by simdjson alone (one parser, reused): the floor under
// the pipeline's decode.
// Counts the prices cache's writes on the way to the store underneath.
class PriceWriteCounter : public PreferencesStore {
 public:
  explicit PriceWriteCounter(std::shared_ptr<PreferencesStore> store) : store_(std::move(store)) {}
  std::optional<PreferenceValue> value(const QString& key) const override { return store_->value(key); }
  bool setValue(const QString& key, const PreferenceValue& value) override {
    if (key == ForexSession::kCachedPricesKey) ++writes;
    return store_->setValue(key, value);
  }
  bool remove(const QString& key) override { return store_->remove(key); }
  QStringList keys() const override { return store_->keys(); }
  int64_t writes = 0;

 private:
  std::shared_ptr<PreferencesStore> store_;
};

void BM_IdleStream(benchmark::State& state) {
  static QTemporaryDir dir;
  std::shared_ptr<PreferencesStore> store = std::make_shared<InMemoryPreferencesStore>();
  if (state.range(0) >= 1) {
    const QString path = dir.filePath(QStringLiteral("preferences-%1.json").arg(state.range(0)));
    store = std::make_shared<FilePreferencesStore>(path);
  }
  if (state.range(0) == 2) {
    // 10,000 records of the size of a cached position, under a key the session
    // leaves alone (with no account its own positions cache is written empty).
    const std::string record = R"({"id":"pos-0000","accountId":"a1","symbol":"EURUSD","side":"BUY","lots":0.01,)"
                               R"("entryPrice":1.0852,"currentPrice":1.0852,"profit":0.0,"status":"OPEN",)"
                               R"("openedAt":"2026-12-15T12:00:00.000Z","leverage":100,"stopLossPrice":null,)"
                               R"("takeProfitPrice":null,"swap":0.0,"commission":0.0,"margin":10.85,"comment":""})";
    std::string positions = "[";
    for (int i = 0; i < 10'000; ++i) positions += (i ? "," : "") + record;
    store->setString(QStringLiteral("bench_large_value"), json::toQString(positions + "]"));
  }
  auto counter = std::make_shared<PriceWriteCounter>(store);
  Pipeline& p = *new Pipeline(counter);
  const QList<QString> frames = makeFrames(40);
  qsizetype i = 0;
  const auto playFourSeconds = [&] {
    for (int n = 0; n < 200; ++n) {
      p.socket->handleText(frames[i]);
      if (++i == frames.size()) i = 0;
      p.clock.advance(20);
    }
  };
  playFourSeconds();  // past the session's own writes at start
  const int64_t writesBefore = counter->writes;
  for (auto _ : state) playFourSeconds();
  state.SetItemsProcessed(state.iterations() * 200);
  state.counters["price_writes"] =
      double(counter->writes - writesBefore) / double(std::max<int64_t>(1, state.iterations()));
  // CPU seconds per four seconds of stream, in percent of one core.
  state.counters["core_percent"] = benchmark::Counter(double(state.iterations()) * 4.0 / 100.0,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_IdleStream)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_BareSimdjsonParse(benchmark::State& state) {
  QList<std::string> frames;
  for (const QString& frame : makeFrames(400)) frames.append(frame.toStdString());
  simdjson::dom::parser parser;
  qsizetype i = 0;
  for (auto _ : state) {
    simdjson::dom::element root;
    const auto error = parser.parse(frames[i]).get(root);
    benchmark::DoNotOptimize(error);
    benchmark::DoNotOptimize(root);
    if (++i == frames.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BareSimdjsonParse);

// A page on the hub that counts its rebuilds (one per batch).
struct CountingPage {
  QObject owner;
  int rebuilds = 0;
  CountingPage(ForexPriceHub& hub, const QStringList& symbols) {
    auto* prices = hub.subscribe(&owner, symbols);
    QObject::connect(prices, &ForexPriceSubscription::batch, [this] { ++rebuilds; });
  }
};

// 1,000 ticks spread over 26 symbols inside one frame, then the frame ends. Three
// pages listen: the whole board, five of the symbols, and two symbols that never
// tick. Counters per frame: hub batches and each page's rebuilds.
void BM_HubFrameOfTicks(benchmark::State& state) {
  Pipeline& p = newPipeline();
  ForexPriceHub& hub = ForexPriceHub::of(*p.socket, p.clock);
  QStringList all;
  for (const Quote& q : kQuotes) all.append(q.symbol);
  CountingPage board(hub, all);
  CountingPage five(hub, all.mid(0, 5));
  CountingPage quiet(hub, {"USDSEK", "USDNOK"});
  const QList<QString> frames = makeFrames(1000 / kSymbols + 1).mid(0, 1000);
  const int framesBefore = hub.framesDelivered();
  int64_t bursts = 0;
  for (auto _ : state) {
    for (const QString& frame : frames) p.socket->handleText(frame);
    p.clock.advance(FrameCoalescer::kFrameMs);
    // Past the repeat window, so the next burst's quotes count as new.
    p.clock.advance(1000);
    ++bursts;
  }
  state.SetItemsProcessed(state.iterations() * frames.size());
  const double n = double(std::max<int64_t>(1, bursts));
  state.counters["hub_batches_per_frame"] = double(hub.framesDelivered() - framesBefore) / n;
  state.counters["board_rebuilds_per_frame"] = board.rebuilds / n;
  state.counters["five_rebuilds_per_frame"] = five.rebuilds / n;
  state.counters["quiet_rebuilds_per_frame"] = quiet.rebuilds / n;
}
BENCHMARK(BM_HubFrameOfTicks)->Unit(benchmark::kMicrosecond);

QList<ForexPosition> pushedPositions(double stopLoss) {
  QList<ForexPosition> list;
  for (int i = 0; i < 500; ++i) {
    const Quote& q = kQuotes[i % kSymbols];
    ForexPosition p;
    p.id = QStringLiteral("pos-%1").arg(100000 + i);
    p.accountId = QStringLiteral("a1");
    p.symbol = QString::fromLatin1(q.symbol);
    p.side = i % 2 ? QStringLiteral("SELL") : QStringLiteral("BUY");
    p.lots = 0.01 * (1 + i % 10);
    p.entryPrice = q.mid;
    p.currentPrice = q.mid;
    p.profit = 1.5;
    p.stopLossPrice = q.mid * stopLoss;
    list.append(p);
  }
  return list;
}

// A pipeline whose session has account a1 active: pushed lists of a1's positions
// are merged into its held list (with no account active they are dropped).
Pipeline& newPipelineWithAccount() {
  Pipeline& p = newPipeline();
  p.session->selectAccountById(QStringLiteral("a1"));
  return p;
}

// Fails the benchmark unless the session holds the pushed list's positions, with
// the stop-loss of `pushed` (the last list pushed); counts them.
bool holdsPushed(benchmark::State& state, const Pipeline& p, const QList<ForexPosition>& pushed) {
  const QList<ForexPosition>& held = p.session->openPositions();
  state.counters["positions"] = double(held.size());
  const bool same =
      held.size() == pushed.size() &&
      std::equal(held.cbegin(), held.cend(), pushed.cbegin(), [](const ForexPosition& a, const ForexPosition& b) {
        return a.id == b.id && a.stopLossPrice == b.stopLossPrice;
      });
  if (same) return true;
  state.SkipWithError(qPrintable(
      QStringLiteral("the session holds %1 of the %2 pushed positions").arg(held.size()).arg(pushed.size())));
  return false;
}

// A pushed list that repeats every held entry, stop, target and size: no publication.
void BM_MergeUnchangedPositions(benchmark::State& state) {
  Pipeline& p = newPipelineWithAccount();
  const auto list = pushedPositions(0.99);
  emit p.socket->positionsStream(list);
  if (!holdsPushed(state, p, list)) return;
  for (auto _ : state) emit p.socket->positionsStream(list);
  state.SetItemsProcessed(state.iterations() * list.size());
  holdsPushed(state, p, list);
}
BENCHMARK(BM_MergeUnchangedPositions)->Unit(benchmark::kMicrosecond);

// Every pushed position moved its stop: all replaced and published. With the
// argument 0 the pushes come in one burst (the cache write follows once per second
// of pushes); with 1,000 every push has its own window and also writes the 500
// positions to the cache, the most a steady stream of pushes can cost.
void BM_MergeChangedPositions(benchmark::State& state) {
  Pipeline& p = newPipelineWithAccount();
  const auto a = pushedPositions(0.99);
  const auto b = pushedPositions(0.98);
  emit p.socket->positionsStream(a);
  if (!holdsPushed(state, p, a)) return;
  bool flip = false;
  for (auto _ : state) {
    emit p.socket->positionsStream(flip ? a : b);
    if (state.range(0) > 0) p.clock.advance(state.range(0));
    flip = !flip;
  }
  state.SetItemsProcessed(state.iterations() * a.size());
  holdsPushed(state, p, flip ? b : a);
}
BENCHMARK(BM_MergeChangedPositions)->Arg(0)->Arg(ForexSession::kPositionsCacheWriteMs)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return qv::bench::runWithSilentBackend(argc, argv);
}
