#pragma once
// One ticker as the market socket sends it: "symbol", "last" (else "close", else
// 0), "high", "low", "bid", "ask", "baseVolume", "quoteVolume" (0 when absent),
// "percentage" (the change in percent, 0 when absent), "open" (absent stays
// absent) and "close" (the last price when absent). Values are type-strict: a
// present, non-null value of another JSON kind throws json::TypeError.

#include <QString>
#include <optional>

#include "core/json/json_reader.h"
#include "features/exchange/domain/entities/market_entities.h"

namespace qv::exchange {

struct TickerModel {
  QString symbol;
  double last = 0;
  double high = 0;
  double low = 0;
  double bid = 0;
  double ask = 0;
  double baseVolume = 0;
  double quoteVolume = 0;
  double percentage = 0;
  std::optional<double> open;
  double close = 0;

  // `fallbackSymbol` stands for a missing "symbol" (the followed pair).
  static TickerModel fromJson(const Json& json, const QString& fallbackSymbol = {});
  // The keys above in that order; no open is null.
  Json toJson() const;
  // The change as a fraction: a percentage of 2.5 is 0.025.
  TickerEntity toEntity() const;
  bool operator==(const TickerModel&) const = default;
};

}  // namespace qv::exchange
