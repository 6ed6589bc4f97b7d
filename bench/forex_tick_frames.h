#pragma once
// The ticks of the forex benchmarks: 26 symbols of a typical watchlist, each
// walking one to three pips per tick, as socket text frames.

#include <QList>
#include <QString>
#include <random>

#include "core/json/json_reader.h"

namespace qv::bench {

struct Quote {
  const char* symbol;
  double mid;
  double pip;
};

// The socket's default symbols plus the rest of a typical watchlist: 26 in all.
inline const Quote kQuotes[] = {
    {"EURUSD", 1.0852, 0.0001}, {"GBPUSD", 1.2710, 0.0001}, {"USDJPY", 149.32, 0.01},   {"USDCHF", 0.8812, 0.0001},
    {"USDCAD", 1.3561, 0.0001}, {"AUDUSD", 0.6573, 0.0001}, {"NZDUSD", 0.6102, 0.0001}, {"XAUUSD", 2034.5, 0.1},
    {"BTCUSD", 42150.0, 1.0},   {"ETHUSD", 2250.0, 0.1},    {"US30", 37650.0, 1.0},     {"NAS100", 16820.0, 0.5},
    {"US500", 4780.0, 0.25},    {"EURGBP", 0.8538, 0.0001}, {"EURJPY", 162.05, 0.01},   {"GBPJPY", 189.77, 0.01},
    {"AUDJPY", 98.15, 0.01},    {"EURCHF", 0.9563, 0.0001}, {"EURAUD", 1.6510, 0.0001}, {"GBPCHF", 1.1200, 0.0001},
    {"CADJPY", 110.10, 0.01},   {"CHFJPY", 169.40, 0.01},   {"XAGUSD", 23.15, 0.01},    {"EURCAD", 1.4716, 0.0001},
    {"AUDNZD", 1.0772, 0.0001}, {"NZDJPY", 91.40, 0.01},
};
inline constexpr int kSymbols = sizeof(kQuotes) / sizeof(kQuotes[0]);

// A random walk of one to three pips per tick, so no quote repeats and none jumps.
inline QList<QString> makeFrames(int perSymbol) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> steps(1, 3);
  std::bernoulli_distribution up(0.5);
  double mids[kSymbols];
  for (int s = 0; s < kSymbols; ++s) mids[s] = kQuotes[s].mid;
  QList<QString> frames;
  qint64 stamp = 1'700'000'000'000LL;
  for (int i = 0; i < perSymbol; ++i) {
    for (int s = 0; s < kSymbols; ++s) {
      mids[s] += (up(rng) ? 1 : -1) * steps(rng) * kQuotes[s].pip;
      const double half = kQuotes[s].pip;
      Json frame{{"type", "price"},       {"symbol", kQuotes[s].symbol},
                 {"bid", mids[s] - half}, {"ask", mids[s] + half},
                 {"price", mids[s]},      {"change", 0.0012},
                 {"changePercent", 0.11}, {"timestamp", ++stamp}};
      frames.append(json::toQString(frame.dump()));
    }
  }
  return frames;
}

}  // namespace qv::bench
