#pragma once
// One market of the backend's market list, read strictly: a required key that is
// missing or of the wrong JSON kind throws json::TypeError and the caller skips
// the item. Only the limits are lenient: a limit that does not read is left out.

#include <QString>
#include <optional>

#include "core/json/json_reader.h"
#include "features/exchange/domain/entities/market_entities.h"

namespace qv::exchange {

struct MarketLimitModel {
  double min = 0;
  std::optional<double> max;

  static MarketLimitModel fromJson(const Json& json);
  Json toJson() const;
  QString toString() const;
  bool operator==(const MarketLimitModel&) const = default;
};

struct MarketLimitsModel {
  std::optional<MarketLimitModel> amount;
  std::optional<MarketLimitModel> price;
  std::optional<MarketLimitModel> cost;
  std::optional<Json> leverage;  // an object, kept as sent

  // Never fails.
  static MarketLimitsModel fromJson(const Json& json);
  Json toJson() const;
  QString toString() const;
  bool operator==(const MarketLimitsModel&) const = default;
};

struct MarketPrecisionModel {
  qint64 price = 0;
  qint64 amount = 0;

  static MarketPrecisionModel fromJson(const Json& json);
  Json toJson() const;
  QString toString() const;
  bool operator==(const MarketPrecisionModel&) const = default;
};

struct MarketMetadataModel {
  std::optional<double> taker;
  std::optional<double> maker;
  MarketPrecisionModel precision;
  MarketLimitsModel limits;

  static MarketMetadataModel fromJson(const Json& json);
  Json toJson() const;
  QString toString() const;
  bool operator==(const MarketMetadataModel&) const = default;
};

struct MarketModel {
  QString id;
  QString currency;
  QString pair;
  bool isTrending = false;
  bool isHot = false;
  bool status = false;
  bool isEco = false;
  std::optional<MarketMetadataModel> metadata;
  std::optional<QString> icon;

  static MarketModel fromJson(const Json& json);
  // The keys in the order read; absent values as null.
  Json toJson() const;
  // "MarketModel(id: ..., currency: ..., ...)".
  QString toString() const;
  MarketEntity toEntity() const;
  bool operator==(const MarketModel&) const = default;
};

}  // namespace qv::exchange
