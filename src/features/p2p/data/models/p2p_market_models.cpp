/*
 * Reads the market overview's statistics, highlights and top currencies from JSON into records,
 * and writes them back as JSON, diagnostic text or domain entities. The three functions at the end
 * are the entry points for whole answers: statistics go straight to fromJson, while the two lists
 * first pass an array check and are then read element by element. Each text() is built on toJson,
 * so the two show the same keys.
 */
#include "features/p2p/data/models/p2p_market_models.h"

#include "features/p2p/data/models/p2p_model_reading.h"

namespace qv::p2p {

namespace {

// Counts may arrive as reals, so the number is cut toward zero: 12.9 becomes 12 and -12.9 becomes
// -12. A missing key, another kind or a number beyond 64 bits throws.
qint64 requiredTruncated(const Json& j, std::string_view key) {
  return wire::truncatedOrThrow(json::requiredNumber(j, key), key);
}

// A list answer: an array whose every element is read by `read`.
template <class Read>
auto marketListOfAnswer(const Json& body, std::string_view what, Read&& read) {
  // Only a bare array is accepted: an object wrapping the list under "data" is refused here, not
  // unwrapped. `what` serves the error text alone, as in "expected an array of highlights".
  if (!body.is_array()) throw json::TypeError("expected an array of " + std::string(what));
  return json::recordArray(body, std::forward<Read>(read));
}

}  // namespace

// The object check comes first, so the key readers below can rely on having an object. The record
// is returned only once every key has been read; a throw leaves no half-filled result behind.
P2PMarketStatsModel P2PMarketStatsModel::fromJson(const Json& j) {
  json::requireObject(j, "P2PMarketStatsModel");
  P2PMarketStatsModel m;
  m.totalTrades = requiredTruncated(j, "totalTrades");
  m.totalVolume = json::requiredNumber(j, "totalVolume");
  m.avgTradeSize = json::requiredNumber(j, "avgTradeSize");
  m.activeTrades = requiredTruncated(j, "activeTrades");
  m.last24hTrades = requiredTruncated(j, "last24hTrades");
  m.last24hVolume = json::requiredNumber(j, "last24hVolume");
  m.topCurrencies = json::stringArray(json::requiredArray(j, "topCurrencies"), "topCurrencies");
  return m;
}

// Keys must match those fromJson reads, or a written record cannot be read back.
Json P2PMarketStatsModel::toJson() const {
  Json currencies = Json::array();
  for (const QString& c : topCurrencies) currencies.push_back(json::toStd(c));
  // Each inner pair begins with a string, which is what makes the braces build a JSON object and
  // not an array.
  return Json{{"totalTrades", totalTrades},   {"totalVolume", totalVolume},     {"avgTradeSize", avgTradeSize},
              {"activeTrades", activeTrades}, {"last24hTrades", last24hTrades}, {"last24hVolume", last24hVolume},
              {"topCurrencies", currencies}};
}

QString P2PMarketStatsModel::text() const {
  return wire::recordText("P2PMarketStatsModel", toJson());
}

// Values are handed over by position. Neighbours such as totalVolume and avgTradeSize are both
// doubles, so the compiler would not notice if the order here and in the entity drifted apart.
P2PMarketStatsEntity P2PMarketStatsModel::toEntity() const {
  return {totalTrades, totalVolume, avgTradeSize, activeTrades, last24hTrades, last24hVolume, topCurrencies};
}

P2PMarketHighlightModel P2PMarketHighlightModel::fromJson(const Json& j) {
  json::requireObject(j, "P2PMarketHighlightModel");
  P2PMarketHighlightModel m;
  m.id = json::requiredString(j, "id");
  m.type = json::requiredString(j, "type");
  m.currency = json::requiredString(j, "currency");
  m.price = json::requiredNumber(j, "price");
  m.amount = json::requiredNumber(j, "amount");
  m.paymentMethod = json::requiredString(j, "paymentMethod");
  m.country = json::requiredString(j, "country");
  // From here on the keys are optional: createdAt, views and matchScore stay empty when absent,
  // whereas the seven above must be present.
  m.createdAt = json::nullableIsoDate(j, "createdAt");
  m.views = wire::nullableTruncated(j, "views");
  m.matchScore = json::nullableNumber(j, "matchScore");
  return m;
}

// Absent optionals are written as null and their keys kept, so the written object has the same ten
// keys for every highlight.
Json P2PMarketHighlightModel::toJson() const {
  return Json{{"id", json::toStd(id)},
              {"type", json::toStd(type)},
              {"currency", json::toStd(currency)},
              {"price", price},
              {"amount", amount},
              {"paymentMethod", json::toStd(paymentMethod)},
              {"country", json::toStd(country)},
              {"createdAt", wire::dateJson(createdAt)},
              {"views", json::orNull(views)},
              {"matchScore", json::orNull(matchScore)}};
}

QString P2PMarketHighlightModel::text() const {
  return wire::recordText("P2PMarketHighlightModel", toJson());
}

// Position decides here too, and the first three values are all strings; a swap of type and
// currency would still compile.
P2PMarketHighlightEntity P2PMarketHighlightModel::toEntity() const {
  return {id, type, currency, price, amount, paymentMethod, country, createdAt, views, matchScore};
}

P2PTopCryptoModel P2PTopCryptoModel::fromJson(const Json& j) {
  json::requireObject(j, "P2PTopCryptoModel");
  P2PTopCryptoModel m;
  m.symbol = json::requiredString(j, "symbol");
  m.name = json::requiredString(j, "name");
  m.volume24h = json::requiredNumber(j, "volume24h");
  // The one count of this record, hence truncated; volume and price keep their fractions.
  m.tradeCount = requiredTruncated(j, "tradeCount");
  m.avgPrice = json::requiredNumber(j, "avgPrice");
  return m;
}

Json P2PTopCryptoModel::toJson() const {
  return Json{{"symbol", json::toStd(symbol)},
              {"name", json::toStd(name)},
              {"volume24h", volume24h},
              {"tradeCount", tradeCount},
              {"avgPrice", avgPrice}};
}

QString P2PTopCryptoModel::text() const {
  return wire::recordText("P2PTopCryptoModel", toJson());
}

P2PTopCryptoEntity P2PTopCryptoModel::toEntity() const {
  return {symbol, name, volume24h, tradeCount, avgPrice};
}

// Needs no kind check of its own, since fromJson already refuses a body that is not an object.
P2PMarketStatsModel marketStatsOfAnswer(const Json& body) {
  return P2PMarketStatsModel::fromJson(body);
}

QList<P2PMarketHighlightModel> marketHighlightsOfAnswer(const Json& body) {
  return marketListOfAnswer(body, "highlights", &P2PMarketHighlightModel::fromJson);
}

// The label appears in the error only: a body of another kind gives "expected an array of top
// currencies".
QList<P2PTopCryptoModel> topCryptosOfAnswer(const Json& body) {
  return marketListOfAnswer(body, "top currencies", &P2PTopCryptoModel::fromJson);
}

}  // namespace qv::p2p
