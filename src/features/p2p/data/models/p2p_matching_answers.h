#pragma once
// The guided matching requests and readers of their answers. An absent or null
// key takes its default; a value of the wrong JSON kind throws json::TypeError.
// "Text form" is any value as text (5 -> "5").

#include "core/json/json_reader.h"
#include "features/p2p/domain/entities/p2p_matching_entities.h"

namespace qv {
class Clock;
}

namespace qv::p2p {

// "tradeType", "cryptocurrency", "amount", "paymentMethods", "pricePreference",
// "traderPreference", "location", "maxResults", as given.
Json matchingCriteriaJson(const GuidedMatchingParams& params);
// "cryptocurrency", "tradeType", "amount", "p2pPrice".
Json comparePricesJson(const ComparePricesParams& params);

// Matches in the order sent, their dates `clock`'s now when absent or not ISO
// 8601; "totalMatches" defaults to the number of matches.
GuidedMatchingResponse guidedMatchingResponseOf(const Json& answer, const Clock& clock);
// Numbers 0, "isPremium" false, "recommendation" empty and "priceInsights" none
// when absent.
PriceComparisonResponse priceComparisonOf(const Json& answer);

}  // namespace qv::p2p
