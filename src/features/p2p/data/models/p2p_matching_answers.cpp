/*
 * Writes the two guided matching requests and reads their answers into domain values.
 * guidedMatchingResponseOf walks the matches, each of which pulls in its trader through traderOf,
 * and then reads the totals and the echoed search criteria; priceComparisonOf reads one flat
 * object. Small text helpers decide what an absent key becomes. Nothing here catches, so a single
 * value of a refused kind fails the whole answer, not just the match it sits in.
 */
#include "features/p2p/data/models/p2p_matching_answers.h"

#include <limits>

#include "core/time/clock.h"

namespace qv::p2p {

namespace {

// Takes a value of any kind, so an id sent as the number 5 reads as "5". A key that is not found
// gives an empty string.
QString matchingText(const Json& obj, std::string_view key) {
  const Json* value = json::find(obj, key);
  return value ? json::displayText(value) : QString();
}

// Unlike matchingText this keeps absence apart from emptiness: a missing "avatar" gives no value,
// while one sent as "" gives a value holding an empty text.
std::optional<QString> matchingOptionalText(const Json& obj, std::string_view key) {
  const Json* value = json::find(obj, key);
  if (!value) return std::nullopt;
  return json::displayText(value);
}

QStringList matchingTexts(const Json& obj, std::string_view key) {
  return json::stringArray(json::arrayOrEmpty(obj, key), key);
}

// A match without a trader is kept, with TraderInfo's own defaults; a "trader" of another kind
// than object throws.
TraderInfo traderOf(const Json& match) {
  TraderInfo trader;
  const Json* object = json::nullableObject(match, "trader");
  if (!object) return trader;
  trader.id = matchingText(*object, "id");
  trader.name = matchingText(*object, "name");
  trader.avatar = matchingOptionalText(*object, "avatar");
  trader.completedTrades = json::integerOr(*object, "completedTrades");
  trader.completionRate = json::integerOr(*object, "completionRate");
  trader.responseTime = json::integerOr(*object, "responseTime");
  trader.verified = json::boolOr(*object, "verified");
  trader.avgRating = json::numberOr(*object, "avgRating");
  return trader;
}

MatchedOffer matchedOfferOf(const Json& match, const Clock& clock) {
  // Checked before any key is read, because the array may hold elements of any kind.
  json::requireObject(match, "matches[]");
  MatchedOffer offer;
  offer.offerId = matchingText(match, "offerId");
  offer.type = matchingText(match, "type");
  offer.cryptocurrency = matchingText(match, "cryptocurrency");
  offer.walletType = matchingText(match, "walletType");
  offer.price = json::numberOr(match, "price");
  offer.minLimit = json::numberOr(match, "minLimit");
  offer.maxLimit = json::numberOr(match, "maxLimit");
  offer.availableAmount = json::numberOr(match, "availableAmount");
  offer.paymentMethods = matchingTexts(match, "paymentMethods");
  offer.matchScore = json::integerOr(match, "matchScore");
  offer.trader = traderOf(match);
  offer.benefits = matchingTexts(match, "benefits");
  offer.location = matchingOptionalText(match, "location");
  // The two dates fall back independently: an offer that sends only createdAt keeps it and takes
  // the clock's time for updatedAt alone.
  offer.createdAt = json::isoDateOrNow(match, "createdAt", clock);
  offer.updatedAt = json::isoDateOrNow(match, "updatedAt", clock);
  return offer;
}

// Reads the same eight keys that matchingCriteriaJson writes, so a criterion added to one belongs
// in the other as well.
GuidedMatchingParams searchCriteriaOf(const Json& criteria) {
  GuidedMatchingParams out;
  out.tradeType = matchingText(criteria, "tradeType");
  out.cryptocurrency = matchingText(criteria, "cryptocurrency");
  out.amount = json::numberOr(criteria, "amount");
  out.paymentMethods = matchingTexts(criteria, "paymentMethods");
  out.pricePreference = matchingText(criteria, "pricePreference");
  out.traderPreference = matchingText(criteria, "traderPreference");
  out.location = matchingText(criteria, "location");
  // Read as 64 bits and checked before narrowing: 2147483648 is one above the largest int and
  // throws, where the bare cast would change its value. Zero and negative counts within the range
  // pass.
  const qint64 maxResults = json::integerOr(criteria, "maxResults");
  if (maxResults < std::numeric_limits<int>::min() || maxResults > std::numeric_limits<int>::max())
    throw json::TypeError("searchCriteria.maxResults: beyond the range of a count");
  out.maxResults = static_cast<int>(maxResults);
  return out;
}

}  // namespace

Json matchingCriteriaJson(const GuidedMatchingParams& params) {
  Json criteria = Json::object();
  criteria["tradeType"] = json::toStd(params.tradeType);
  criteria["cryptocurrency"] = json::toStd(params.cryptocurrency);
  criteria["amount"] = params.amount;
  // The optional is made only to suit orNull. It is filled in every case, so an empty selection is
  // not turned into null here.
  criteria["paymentMethods"] = json::orNull(std::optional<QStringList>(params.paymentMethods));
  criteria["pricePreference"] = json::toStd(params.pricePreference);
  criteria["traderPreference"] = json::toStd(params.traderPreference);
  criteria["location"] = json::toStd(params.location);
  criteria["maxResults"] = params.maxResults;
  return criteria;
}

// Sends the caller's own p2pPrice along; the market price is not part of the request but comes
// back in the answer.
Json comparePricesJson(const ComparePricesParams& params) {
  Json request = Json::object();
  request["cryptocurrency"] = json::toStd(params.cryptocurrency);
  request["tradeType"] = json::toStd(params.tradeType);
  request["amount"] = params.amount;
  request["p2pPrice"] = params.p2pPrice;
  return request;
}

GuidedMatchingResponse guidedMatchingResponseOf(const Json& answer, const Clock& clock) {
  json::requireObject(answer, "guided matching answer");
  GuidedMatchingResponse response;
  // The matches have to be read before totalMatches, whose default is the size of this list.
  for (const Json& match : json::arrayOrEmpty(answer, "matches")) response.matches.append(matchedOfferOf(match, clock));
  // Three matches without "totalMatches" give 3. A total that was sent wins even when it differs,
  // say 40 with three matches listed, so it must not be used as an index bound for the list.
  response.totalMatches = json::integerOr(answer, "totalMatches", response.matches.size());
  response.estimatedSavings = json::numberOr(answer, "estimatedSavings");
  response.bestPrice = json::numberOr(answer, "bestPrice");
  response.marketPrice = json::numberOr(answer, "marketPrice");
  response.marketData = json::objectOrEmpty(answer, "marketData");
  // Recommendations are kept as raw JSON, with no check of what kind each one is.
  for (const Json& item : json::arrayOrEmpty(answer, "recommendations")) response.recommendations.append(item);
  // When the criteria are absent, the response keeps the default ones it was created with.
  if (const Json* criteria = json::nullableObject(answer, "searchCriteria"))
    response.searchCriteria = searchCriteriaOf(*criteria);
  return response;
}

// Every figure is taken as sent and none is worked out: with marketPrice 100, p2pPrice 98 and no
// "difference", the difference reads 0, not 2.
PriceComparisonResponse priceComparisonOf(const Json& answer) {
  json::requireObject(answer, "price comparison answer");
  PriceComparisonResponse comparison;
  comparison.marketPrice = json::numberOr(answer, "marketPrice");
  comparison.p2pPrice = json::numberOr(answer, "p2pPrice");
  comparison.difference = json::numberOr(answer, "difference");
  comparison.percentageDifference = json::numberOr(answer, "percentageDifference");
  comparison.estimatedSavings = json::numberOr(answer, "estimatedSavings");
  comparison.isPremium = json::boolOr(answer, "isPremium");
  comparison.recommendation = matchingText(answer, "recommendation");
  comparison.priceInsights = matchingTexts(answer, "priceInsights");
  return comparison;
}

}  // namespace qv::p2p
