#pragma once
// The ticks of the forex benchmarks: 26 symbols of a typical watchlist (or a
// larger board made up from them), each walking one to three pips per tick, as
// socket text frames.

#include <QList>
#include <QString>
#include <QStringList>
#include <random>
#include <vector>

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

// Symbol `s` of a board of any size: the 26 above, then made-up symbols
// ("FX0026", ...) that walk like the one of the 26 they follow.
inline QString boardSymbol(int s) {
  return s < kSymbols ? QString::fromLatin1(kQuotes[s].symbol) : QStringLiteral("FX%1").arg(s, 4, 10, QLatin1Char('0'));
}

inline QStringList boardSymbols(int symbols) {
  QStringList out;
  for (int s = 0; s < symbols; ++s) out.append(boardSymbol(s));
  return out;
}

// A random walk of one to three pips per tick, so no quote repeats and none jumps:
// `perSymbol` rounds of one tick of each of the board's first `symbols` symbols.
inline QList<QString> makeFrames(int perSymbol, int symbols = kSymbols) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> steps(1, 3);
  std::bernoulli_distribution up(0.5);
  std::vector<double> mids(static_cast<std::size_t>(symbols));
  QStringList names = boardSymbols(symbols);
  for (int s = 0; s < symbols; ++s) mids[std::size_t(s)] = kQuotes[s % kSymbols].mid;
  QList<QString> frames;
  frames.reserve(qsizetype(perSymbol) * symbols);
  qint64 stamp = 1'700'000'000'000LL;
  for (int i = 0; i < perSymbol; ++i) {
    for (int s = 0; s < symbols; ++s) {
      const Quote& q = kQuotes[s % kSymbols];
      double& mid = mids[std::size_t(s)];
      mid += (up(rng) ? 1 : -1) * steps(rng) * q.pip;
      const double half = q.pip;
      Json frame{{"type", "price"},       {"symbol", json::toStd(names[s])},
                 {"bid", mid - half},     {"ask", mid + half},
                 {"price", mid},          {"change", 0.0012},
                 {"changePercent", 0.11}, {"timestamp", ++stamp}};
      frames.append(json::toQString(frame.dump()));
    }
  }
  return frames;
}

}  // namespace qv::bench
