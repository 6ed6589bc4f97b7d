/*
 * Reads a quote from JSON into a ForexPriceTick and writes it back for the cache. fromJson accepts
 * several spellings for some keys and sends the time through parseTimestamp, so each tick holds
 * epoch milliseconds or none. toJson writes the first spelling that fromJson looks for, which is
 * what lets a cached tick be read back by the same code.
 */
#include "features/forex/data/models/forex_price_tick.h"

#include <cmath>

namespace qv {

std::optional<qint64> ForexPriceTick::parseTimestamp(const Json* value) {
  if (!value) return std::nullopt;
  if (value->is_number_integer()) return json::epochMsFromSecondsOrMs(value->get<qint64>());
  if (value->is_number()) {
    // The fraction is dropped before the unit is chosen: 1700000000.9 is taken as 1700000000
    // seconds and gives 1700000000000.
    const auto whole = json::truncatedInteger(value->get<double>());
    if (!whole) return std::nullopt;
    return json::epochMsFromSecondsOrMs(*whole);
  }
  if (value->is_string()) {
    const QString text = json::toQString(value->get_ref<const std::string&>());
    // Dates are tried before plain digits, so text counts as an epoch number only when it does not
    // read as ISO.
    if (const auto dt = json::parseIsoDateTime(text)) return dt->toMSecsSinceEpoch();
    bool ok = false;
    const qint64 n = text.toLongLong(&ok);
    if (ok) return json::epochMsFromSecondsOrMs(n);
  }
  return std::nullopt;
}

ForexPriceTick ForexPriceTick::fromJson(const Json& j, const QString& defaultSource) {
  ForexPriceTick t;
  t.symbol = json::text(json::find(j, "symbol"));
  // A quote without a readable price is not refused but gets 0, so callers must allow for that
  // value.
  t.price = json::numberOrZero(json::firstOf(j, {"price", "last", "close"}));
  t.bid = json::numberOrNull(json::find(j, "bid"));
  t.ask = json::numberOrNull(json::find(j, "ask"));
  t.spread = json::numberOrNull(json::find(j, "spread"));
  t.change = json::numberOrNull(json::find(j, "change"));
  t.changePercent = json::numberOrNull(json::firstOf(j, {"changePercent", "change_percent"}));
  t.high = json::numberOrNull(json::find(j, "high"));
  t.low = json::numberOrNull(json::find(j, "low"));
  t.volume = json::numberOrNull(json::find(j, "volume"));
  t.timestamp = parseTimestamp(json::firstOf(j, {"timestamp", "time", "updatedAt"}));
  t.source = json::text(json::firstOf(j, {"source", "src", "provider", "priceSource"}), defaultSource);
  return t;
}

Json ForexPriceTick::toJson() const {
  using json::orNull;
  Json j = Json::object();
  j["symbol"] = json::toStd(symbol);
  j["price"] = price;
  j["bid"] = orNull(bid);
  j["ask"] = orNull(ask);
  j["spread"] = orNull(spread);
  j["change"] = orNull(change);
  j["changePercent"] = orNull(changePercent);
  j["high"] = orNull(high);
  j["low"] = orNull(low);
  j["volume"] = orNull(volume);
  j["timestamp"] = orNull(timestamp);
  j["source"] = json::toStd(source);
  return j;
}

}  // namespace qv
