#pragma once

#include <QString>
#include <optional>

namespace qv {

// What the chart reads of a live price tick. The forex tick converts with one
// call: ChartTick::from(forexPriceTick).
struct ChartTick {
  QString symbol;
  double price = 0;
  std::optional<double> bid;
  std::optional<double> ask;
  std::optional<qint64> timestamp;  // epoch milliseconds

  template <class Tick>
  static ChartTick from(const Tick& tick) {
    return {tick.symbol, tick.price, tick.bid, tick.ask, tick.timestamp};
  }

  bool operator==(const ChartTick&) const = default;
};

}  // namespace qv
