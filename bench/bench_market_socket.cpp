// The exchange market socket's decode on one core. Cases:
// - BM_OrderBookFrames: order-book frames of 15 levels a side (about 520 bytes)
//   decoded and merged into the published OrderBookData (sorted, best 10 a side,
//   spread and mid price). Goal: 200,000 frames a second.
// - BM_OrderBookFramesLenient: the same frames through the nlohmann reader alone,
//   the rules the fast reader must match.
// - BM_TickerFrames: ticker frames decoded into a TickerEntity and its market.
// - BM_BareSimdjsonParse, BM_BareNlohmannParse: the same order-book frames parsed
//   and nothing more, by simdjson (one parser, reused) and by json::parse; the
//   floor under the decode, and what nlohmann::ordered_json alone manages.
#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <QList>
#include <random>
#include <string>

#include "core/json/json_reader.h"
#include "features/exchange/data/services/market_socket_message.h"

using namespace qv;
using namespace qv::exchange;

namespace {

const MarketSocketContext kContext{QStringLiteral("BTC/USDT"), 1'700'000'000'000LL};

// Frames that differ in every price, so no run re-reads one frame.
QList<std::string> orderBookFrames(int count) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> step(1, 9);
  QList<std::string> out;
  for (int f = 0; f < count; ++f) {
    Json bids = Json::array();
    Json asks = Json::array();
    int price = 4325000 + f;
    for (int i = 0; i < 15; ++i) {
      bids.push_back(Json::array({(price - i * step(random)) / 100.0, step(random) / 1000.0}));
      asks.push_back(Json::array({(price + 50 + i * step(random)) / 100.0, step(random) / 1000.0}));
    }
    Json frame = Json::object();
    frame["stream"] = "orderbook:BTC/USDT";
    frame["data"] = Json{{"bids", bids}, {"asks", asks}};
    out.append(frame.dump());
  }
  return out;
}

QList<std::string> tickerFrames(int count) {
  QList<std::string> out;
  for (int f = 0; f < count; ++f) {
    const double last = 43250.5 + f * 0.5;
    Json data = Json::object();
    data["symbol"] = "BTC/USDT";
    data["last"] = last;
    data["high"] = last + 700;
    data["low"] = last - 900;
    data["bid"] = last - 0.5;
    data["ask"] = last + 0.5;
    data["baseVolume"] = 1200.25 + f;
    data["quoteVolume"] = 51'900'000.5 + f;
    data["percentage"] = 2.5;
    data["open"] = 42200.0;
    data["close"] = last;
    out.append(Json{{"stream", "ticker"}, {"data", data}}.dump());
  }
  return out;
}

template <class Decode>
void decodeFrames(benchmark::State& state, const QList<std::string>& frames, Decode decode) {
  qsizetype i = 0;
  size_t bytes = 0;
  for (auto _ : state) {
    auto message = decode(frames[i], kContext);
    if (!message) state.SkipWithError("a frame did not decode");
    benchmark::DoNotOptimize(message);
    bytes += frames[i].size();
    if (++i == frames.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(int64_t(bytes));
}

void BM_OrderBookFrames(benchmark::State& state) {
  decodeFrames(state, orderBookFrames(400), decodeMarketSocketUtf8);
}
BENCHMARK(BM_OrderBookFrames);

void BM_OrderBookFramesLenient(benchmark::State& state) {
  decodeFrames(state, orderBookFrames(400), decodeMarketSocketLenient);
}
BENCHMARK(BM_OrderBookFramesLenient);

void BM_TickerFrames(benchmark::State& state) {
  decodeFrames(state, tickerFrames(400), decodeMarketSocketUtf8);
}
BENCHMARK(BM_TickerFrames);

void BM_BareSimdjsonParse(benchmark::State& state) {
  const QList<std::string> frames = orderBookFrames(400);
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

void BM_BareNlohmannParse(benchmark::State& state) {
  const QList<std::string> frames = orderBookFrames(400);
  qsizetype i = 0;
  for (auto _ : state) {
    Json parsed = json::parse(frames[i]);
    benchmark::DoNotOptimize(parsed);
    if (++i == frames.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BareNlohmannParse);

}  // namespace

BENCHMARK_MAIN();
