#pragma once

#include <QtGlobal>
#include <span>

namespace qv {

// One candle as the indicator computations see it.
struct ChartCandleInput {
  qint64 time = 0;  // open time, ms since the epoch (UTC)
  double open = 0;
  double high = 0;
  double low = 0;
  double close = 0;
  double volume = 0;  // 0 when the feed carries none

  bool operator==(const ChartCandleInput&) const = default;
};

// The candles handed to a computation: oldest first. A QList or std::vector
// of candles converts to it without copying.
using ChartCandles = std::span<const ChartCandleInput>;

}  // namespace qv
