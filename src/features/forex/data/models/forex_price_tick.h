#pragma once
// One quote of one symbol, from the socket, the REST price poll or the cache.

#include <QString>
#include <optional>

#include "core/json/json_reader.h"

namespace qv {

struct ForexPriceTick {
  QString symbol;
  double price = 0;
  std::optional<double> bid;
  std::optional<double> ask;
  std::optional<double> spread;
  std::optional<double> change;
  std::optional<double> changePercent;
  std::optional<double> high;
  std::optional<double> low;
  std::optional<double> volume;
  std::optional<qint64> timestamp;  // epoch milliseconds
  QString source;                   // "websocket", "rest", "cache" or the server's own

  // A side of the book, the tick's price when that side is missing.
  double bidOrPrice() const { return bid.value_or(price); }
  double askOrPrice() const { return ask.value_or(price); }

  static ForexPriceTick fromJson(const Json& json, const QString& defaultSource);
  // The cache format: keys and their order are read back by fromJson.
  Json toJson() const;

  // Epoch milliseconds of ISO text, an epoch number or integral text (seconds
  // below 1,000,000,000,000); none otherwise.
  static std::optional<qint64> parseTimestamp(const Json* value);
};

}  // namespace qv
