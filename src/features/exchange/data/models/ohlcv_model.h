#pragma once
// One candle as the chart history answer sends it: an array
// [timestamp ms, open, high, low, close, volume, ...].

#include <QList>

#include "core/json/json_reader.h"
#include "features/exchange/domain/entities/chart_entities.h"

namespace qv::exchange {

struct OhlcvModel {
  static constexpr const char* kTooShortMessage = "OHLCV array must have at least 6 elements";

  qint64 timestamp = 0;  // milliseconds since the epoch
  double open = 0;
  double high = 0;
  double low = 0;
  double close = 0;
  double volume = 0;

  // Throws std::invalid_argument (kTooShortMessage) for an array of fewer than six
  // elements, json::TypeError for anything that is not an array or an element that
  // is not a number. The timestamp is truncated to an integer; later elements are ignored.
  static OhlcvModel fromArray(const Json& array);
  // {"timestamp", "open", "high", "low", "close", "volume"}.
  Json toJson() const;
  // The candle without its volume, at the timestamp in local time.
  ChartDataPoint toChartDataPoint() const;
};

// The candles of a 200 answer in the order received: a bare array, or the array
// under "data"; any other body gives none. Throws what fromArray throws.
QList<OhlcvModel> readChartHistoryBody(const Json& body);

}  // namespace qv::exchange
