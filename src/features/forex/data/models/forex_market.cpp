/*
 * Reads a tradable symbol from JSON, keeping the struct's defaults for a missing precision or
 * status and none for missing lot rules.
 */
#include "features/forex/data/models/forex_market.h"

namespace qv {

ForexMarket ForexMarket::fromJson(const Json& j) {
  ForexMarket m;
  m.symbol = json::text(json::find(j, "symbol"));
  // "symbol" comes last, so a market sent without a name is shown by its symbol.
  m.displayName = json::text(json::firstOf(j, {"displayName", "name", "symbol"}));
  m.category = json::textOrNull(json::find(j, "category"));
  m.minLot = json::numberOrNull(json::find(j, "minLot"));
  m.maxLot = json::numberOrNull(json::find(j, "maxLot"));
  m.lotStep = json::numberOrNull(json::find(j, "lotStep"));
  m.contractSize = json::numberOrNull(json::find(j, "contractSize"));
  // Only real numbers count: a "precision" sent as text leaves the choice to "digits".
  if (const auto p = json::wholeNumber(json::find(j, "precision"))) {
    m.precision = *p;
  } else if (const auto d = json::wholeNumber(json::find(j, "digits"))) {
    // Reached only when "precision" gave no whole number; without either key the default of 5
    // stays.
    m.precision = *d;
  }
  m.status = json::text(json::find(j, "status"), m.status);
  return m;
}

}  // namespace qv
