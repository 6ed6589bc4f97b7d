// Lenient parsing of a typical backend record: the cost every list answer pays per row.
#include <benchmark/benchmark.h>

#include "core/json/json_reader.h"

using namespace qv;

namespace {

// Lots, currentPrice and profit are quoted numbers while entryPrice and takeProfit are bare, and
// stopLoss is null, so one record mixes the forms the readers must take.
const char* kPosition = R"({"id":"pos-1029384","accountId":"a1","symbol":"EURUSD","side":"BUY","lots":"0.10",
  "entryPrice":1.10234,"currentPrice":"1.10410","stopLoss":null,"takeProfit":1.1100,"profit":"17.60",
  "swap":0,"commission":-0.7,"status":"OPEN","leverage":100,"openedAt":"2024-03-01T10:00:00.123456Z"})";

struct PositionLike {
  QString id, symbol, side;
  double lots, entry, current, profit;
  std::optional<double> stopLoss, takeProfit;
  std::optional<qint64> leverage;
  std::optional<QDateTime> openedAt;
};

// Every list of alternative names starts with the one kPosition uses, so the timings hardly show
// the cost of falling back to later names. The accountId, swap, commission and status fields are
// parsed but not read here.
PositionLike read(const Json& j) {
  PositionLike p;
  p.id = json::text(json::firstOf(j, {"id", "positionId", "ticket"}));
  p.symbol = json::text(json::find(j, "symbol"));
  p.side = json::text(json::firstOf(j, {"side", "type"}));
  p.lots = json::numberOrZero(json::firstOf(j, {"lots", "volume"}));
  p.entry = json::numberOrZero(json::firstOf(j, {"entryPrice", "openPrice", "price"}));
  p.current = json::numberOrZero(json::firstOf(j, {"currentPrice", "marketPrice"}));
  p.profit = json::numberOrZero(json::firstOf(j, {"profit", "pnl"}));
  // Kept optional, unlike the prices above, so a null stop-loss need not turn into a price of 0.
  p.stopLoss = json::numberOrNull(json::firstOf(j, {"stopLoss", "sl"}));
  p.takeProfit = json::numberOrNull(json::firstOf(j, {"takeProfit", "tp"}));
  p.leverage = json::wholeNumber(json::find(j, "leverage"));
  p.openedAt = json::dateTimeOrNull(json::firstOf(j, {"openedAt", "createdAt"}));
  return p;
}

// Parses inside the loop, so each iteration also pays for building and freeing the Json tree.
void BM_ParseAndReadPosition(benchmark::State& state) {
  for (auto _ : state) {
    const Json j = json::parse(std::string_view(kPosition));
    benchmark::DoNotOptimize(read(j));
  }
}
BENCHMARK(BM_ParseAndReadPosition);

// Parses once before the loop; the difference from BM_ParseAndReadPosition is roughly the cost of
// the parse.
void BM_ReadParsedPosition(benchmark::State& state) {
  const Json j = json::parse(std::string_view(kPosition));
  for (auto _ : state) benchmark::DoNotOptimize(read(j));
}
BENCHMARK(BM_ReadParsedPosition);

}  // namespace

BENCHMARK_MAIN();
