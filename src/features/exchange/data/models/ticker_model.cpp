/*
 * Reads one ticker with its fallbacks, writes it as JSON and maps it to the entity. The JSON keeps
 * the change in percent, while the entity holds it as a fraction.
 */
#include "features/exchange/data/models/ticker_model.h"

namespace qv::exchange {

TickerModel TickerModel::fromJson(const Json& json, const QString& fallbackSymbol) {
  json::requireObject(json, "ticker");
  TickerModel t;
  t.symbol = json::nullableString(json, "symbol").value_or(fallbackSymbol);
  // Both prices are read before either is assigned, because each falls back on the other: only
  // "close" 5 gives 5 for both, only "last" 7 gives 7 for both, and neither gives 0.
  const std::optional<double> last = json::nullableNumber(json, "last");
  const std::optional<double> close = json::nullableNumber(json, "close");
  t.last = last ? *last : close.value_or(0.0);
  t.high = json::numberOr(json, "high");
  t.low = json::numberOr(json, "low");
  t.bid = json::numberOr(json, "bid");
  t.ask = json::numberOr(json, "ask");
  t.baseVolume = json::numberOr(json, "baseVolume");
  t.quoteVolume = json::numberOr(json, "quoteVolume");
  t.percentage = json::numberOr(json, "percentage");
  // Open stays optional, so a missing opening price is not mistaken for a price of 0.
  t.open = json::nullableNumber(json, "open");
  t.close = close ? *close : t.last;
  return t;
}

Json TickerModel::toJson() const {
  return Json{{"symbol", json::toStd(symbol)},
              {"last", last},
              {"high", high},
              {"low", low},
              {"bid", bid},
              {"ask", ask},
              {"baseVolume", baseVolume},
              {"quoteVolume", quoteVolume},
              {"percentage", percentage},
              {"open", json::orNull(open)},
              {"close", close}};
}

TickerEntity TickerModel::toEntity() const {
  TickerEntity t;
  t.symbol = symbol;
  t.last = last;
  t.baseVolume = baseVolume;
  t.quoteVolume = quoteVolume;
  t.change = percentage / 100;
  t.bid = bid;
  t.ask = ask;
  t.high = high;
  t.low = low;
  t.open = open;
  t.close = close;
  return t;
}

}  // namespace qv::exchange
