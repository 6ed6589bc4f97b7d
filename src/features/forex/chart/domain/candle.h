#pragma once

#include <QList>
#include <QtGlobal>

namespace qv {

// One bar of the chart. `time` is the start of the bar in epoch milliseconds (UTC);
// `volume` is 0 when the feed has none and for bars opened by live ticks.
struct Candle {
  qint64 time = 0;
  double open = 0;
  double high = 0;
  double low = 0;
  double close = 0;
  double volume = 0;

  Candle copyWith(double newClose, double newHigh, double newLow) const {
    return {time, open, newHigh, newLow, newClose, volume};
  }

  bool operator==(const Candle&) const = default;
};

using CandleList = QList<Candle>;

}  // namespace qv
