/*
 * Builds repeatable candle series from a seeded random walk and can split them into one array per
 * field, for code that takes columns instead of candle records.
 */
#pragma once
// Seeded candle series for the indicator tests and benchmarks.

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "features/forex/chart/domain/indicators/chart_candle_columns.h"
#include "features/forex/chart/domain/indicators/chart_candle_input.h"

namespace qv::test {

// A random walk around 1.1 with M1 times from `startMs`; about one volume in
// five is 0.
inline std::vector<ChartCandleInput> candleWalk(size_t count, unsigned seed = 7, qint64 startMs = 1'700'000'000'000,
                                                qint64 stepMs = 60'000) {
  std::mt19937_64 rng(seed);
  std::normal_distribution<double> move(0, 0.0004);
  std::uniform_real_distribution<double> wick(0, 0.0003);
  std::uniform_real_distribution<double> volume(1, 900);
  std::vector<ChartCandleInput> out;
  out.reserve(count);
  double close = 1.1;
  for (size_t i = 0; i < count; ++i) {
    // Each candle opens at the previous close, so the series has no price gaps; the first opens at
    // 1.1.
    const double open = close;
    // The 0.2 floor is far larger than the longest wick, 0.0003, so lows stay positive however
    // long the walk is.
    close = std::max(0.2, open + move(rng));
    // Draws share one generator in a fixed order: move, volume, upper wick, lower wick. Adding or
    // reordering a draw changes the later candles of every seed.
    const double v = volume(rng);
    out.push_back({.time = startMs + static_cast<qint64>(i) * stepMs,
                   .open = open,
                   .high = std::max(open, close) + wick(rng),
                   .low = std::min(open, close) - wick(rng),
                   .close = close,
                   .volume = v < 180 ? 0.0 : std::round(v)});
  }
  return out;
}

// Candles kept as one array per field.
struct CandleColumns {
  std::vector<qint64> time;
  std::vector<double> open, high, low, close, volume;

  ChartCandleColumns view() const { return {time, open, high, low, close, volume}; }
};

inline CandleColumns toColumns(const std::vector<ChartCandleInput>& candles) {
  CandleColumns c;
  for (const auto& k : candles) {
    c.time.push_back(k.time);
    c.open.push_back(k.open);
    c.high.push_back(k.high);
    c.low.push_back(k.low);
    c.close.push_back(k.close);
    c.volume.push_back(k.volume);
  }
  return c;
}

}  // namespace qv::test
