/*
 * Reads a market's open flag, next opening and closing times and timezone from JSON, accepting two
 * spellings of the keys for the flag and the times.
 */
#include "features/forex/data/models/forex_market_status.h"

#include <cmath>

namespace qv {

namespace {

// ISO text, or an epoch number in seconds or milliseconds read as UTC.
std::optional<QDateTime> statusDate(const Json* value) {
  if (value && value->is_number()) {
    const auto whole = json::truncatedInteger(value->get<double>());
    // A number that cannot be turned into a whole one gives no date.
    if (!whole) return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(json::epochMsFromSecondsOrMs(*whole), Qt::UTC);
  }
  return json::dateTimeFromIsoOrEpochMs(value);
}

}  // namespace

ForexMarketStatus ForexMarketStatus::fromJson(const Json& j) {
  ForexMarketStatus s;
  // Either spelling is enough: "isOpen" false with "is_open" true reads as open.
  s.isOpen = json::isTrueOneOrTrueText(json::find(j, "isOpen"), Qt::CaseInsensitive) ||
             json::isTrueOneOrTrueText(json::find(j, "is_open"), Qt::CaseInsensitive);
  s.nextOpen = statusDate(json::firstOf(j, {"nextOpen", "next_open"}));
  s.nextClose = statusDate(json::firstOf(j, {"nextClose", "next_close"}));
  s.timezone = json::text(json::find(j, "timezone"), s.timezone);
  return s;
}

}  // namespace qv
