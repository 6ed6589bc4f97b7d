/*
 * Turns chart history answers into candles, and these into JSON or chart points.
 * readChartHistoryBody finds the list and passes each element to OhlcvModel::fromArray, which
 * checks shape and length before it reads a number. One bad candle therefore fails the whole
 * answer.
 */
#include "features/exchange/data/models/ohlcv_model.h"

#include <stdexcept>

namespace qv::exchange {

namespace {

double candleNumber(const Json& array, std::size_t index) {
  const Json& value = array.at(index);
  if (!value.is_number()) throw json::TypeError("OHLCV element " + std::to_string(index) + " is not a number");
  return value.get<double>();
}

}  // namespace

OhlcvModel OhlcvModel::fromArray(const Json& array) {
  if (!array.is_array()) throw json::TypeError("an OHLCV candle is not an array");
  if (array.size() < 6) throw std::invalid_argument(kTooShortMessage);
  const Json& stamp = array.at(0);
  std::optional<qint64> timestamp;
  if (stamp.is_number_integer()) {
    // An unsigned value may exceed the signed range, which get<qint64> would not report, so it
    // goes through truncatedInteger and throws below if it does not fit. Parsed non-negative
    // integers take this path; a stamp such as 1700000000000 is far below 2^53, so double holds it
    // exactly.
    timestamp = stamp.is_number_unsigned() ? json::truncatedInteger(stamp.get<double>()) : stamp.get<qint64>();
  } else if (stamp.is_number()) {
    timestamp = json::truncatedInteger(stamp.get<double>());
  } else {
    throw json::TypeError("OHLCV element 0 is not a number");
  }
  if (!timestamp) throw json::TypeError("OHLCV element 0 is beyond the integer range");
  OhlcvModel m;
  m.timestamp = *timestamp;
  m.open = candleNumber(array, 1);
  m.high = candleNumber(array, 2);
  m.low = candleNumber(array, 3);
  m.close = candleNumber(array, 4);
  m.volume = candleNumber(array, 5);
  return m;
}

Json OhlcvModel::toJson() const {
  return Json{{"timestamp", timestamp}, {"open", open},    {"high", high}, {"low", low},
              {"close", close},         {"volume", volume}};
}

ChartDataPoint OhlcvModel::toChartDataPoint() const {
  return ChartDataPoint{QDateTime::fromMSecsSinceEpoch(timestamp), open, high, low, close};
}

QList<OhlcvModel> readChartHistoryBody(const Json& body) {
  const Json* candles = nullptr;
  if (body.is_array()) {
    candles = &body;
  } else if (const Json* data = json::find(body, "data"); data && data->is_array()) {
    candles = data;
  }
  if (!candles) return {};
  return json::recordArray(*candles, &OhlcvModel::fromArray);
}

}  // namespace qv::exchange
