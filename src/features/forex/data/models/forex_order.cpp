/*
 * Builds an order from JSON whose key names vary between servers. Each value is looked up under
 * its known names, and dates and the entry price are then filled from related values when their
 * own are missing.
 */
#include "features/forex/data/models/forex_order.h"

namespace qv {

namespace {

// Older servers use other names for the same date; a first name that does not
// read as a date falls back to the second.
std::optional<QDateTime> dateWithFallback(const Json& j, std::initializer_list<std::string_view> first,
                                          std::string_view second) {
  if (auto d = json::dateTimeFromIsoOrEpochMs(json::firstOf(j, first))) return d;
  return json::dateTimeFromIsoOrEpochMs(json::find(j, second));
}

// Unlike a choice by key alone, this also moves on to the second name when the first is present
// but does not read as a number.
std::optional<double> numberWithFallback(const Json& j, std::string_view first, std::string_view second) {
  if (auto n = json::numberOrNull(json::find(j, first))) return n;
  return json::numberOrNull(json::find(j, second));
}

}  // namespace

ForexOrder ForexOrder::fromJson(const Json& j) {
  ForexOrder o;
  o.id = json::text(json::find(j, "id"));
  o.symbol = json::text(json::find(j, "symbol"));
  o.side = json::text(json::find(j, "side"), o.side);
  o.type = json::text(json::find(j, "type"), o.type);
  o.lots = json::numberOrZero(json::firstOf(j, {"lots", "volume"}));
  o.price = json::numberOrNull(json::find(j, "price"));
  o.stopLossPrice = numberWithFallback(j, "stopLossPrice", "stop_loss");
  o.takeProfitPrice = numberWithFallback(j, "takeProfitPrice", "take_profit");
  o.status = json::text(json::find(j, "status"), o.status);
  const auto created = dateWithFallback(j, {"createdAt", "created_at"}, "openTime");
  const auto opened = dateWithFallback(j, {"openedAt", "opened_at"}, "opened");
  // Each date stands in for the other, so an order sent with only "createdAt" gets the same
  // openedAt. Both stay none only if neither was readable.
  o.createdAt = created ? created : opened;
  o.openedAt = opened ? opened : created;
  o.averagePrice = json::numberOrNull(json::firstOf(j, {"average", "averagePrice", "avgPrice", "avg_price"}));
  const auto entry = json::numberOrNull(json::firstOf(j, {"entryPrice", "entry_price"}));
  // An entry price of 0 or less counts as not given. With "entryPrice" 0 and an average of 1.1052
  // the result is 1.1052; with no average and a price of 1.1 it is 1.1. If nothing fits, it stays
  // none.
  if (entry && *entry > 0) {
    o.entryPrice = entry;
  } else if (o.averagePrice) {
    o.entryPrice = o.averagePrice;
  } else if (o.price && *o.price > 0) {
    o.entryPrice = o.price;
  }
  o.closeTime = dateWithFallback(j, {"closedAt", "closed_at"}, "closeTime");
  return o;
}

}  // namespace qv
