/*
 * Reads futures market rows into models and converts these to entities or back to JSON. The list
 * reader passes each row through fromJson, which stores the metadata object without looking inside
 * it. Its inner kinds are first checked in toEntity, so a "taker" of the wrong kind surfaces there
 * and not while the list is read.
 */
#include "features/exchange/data/models/futures_market_model.h"

namespace qv::exchange {

namespace {

// The text form of any value: text as sent, numbers and flags written out,
// lists and objects as compact JSON; "" when missing or null.
QString textFormOr(const Json& obj, std::string_view key) {
  const Json* value = json::find(obj, key);
  return value ? json::displayText(value) : QString();
}

// Copies the object out, so the result does not depend on the lifetime of the source document.
std::optional<Json> objectOrNone(const Json& obj, std::string_view key) {
  const Json* value = json::nullableObject(obj, key);
  return value ? std::optional<Json>(*value) : std::nullopt;
}

}  // namespace

FuturesMarketModel FuturesMarketModel::fromJson(const Json& j) {
  json::requireObject(j, "futures market");
  FuturesMarketModel m;
  m.id = textFormOr(j, "id");
  m.currency = textFormOr(j, "currency");
  m.pair = textFormOr(j, "pair");
  // When no symbol is found, currency "btc" and pair "usdt" give "BTC/USDT"; a symbol that was
  // sent is not upper-cased.
  m.symbol = json::find(j, "symbol") ? json::stringOr(j, "symbol") : m.currency.toUpper() + u'/' + m.pair.toUpper();
  m.price = json::numberOr(j, "price");
  m.change = json::numberOr(j, "change");
  m.changePercent = json::numberOr(j, "changePercent");
  m.baseVolume = json::numberOr(j, "baseVolume");
  m.metadata = objectOrNone(j, "metadata");
  m.isTrending = json::boolOr(j, "isTrending", false);
  m.isHot = json::boolOr(j, "isHot", false);
  // A missing status reads as true, unlike the two flags above, which default to false.
  m.status = json::boolOr(j, "status", true);
  return m;
}

Json FuturesMarketModel::toJson() const {
  return Json{{"id", json::toStd(id)},
              {"symbol", json::toStd(symbol)},
              {"currency", json::toStd(currency)},
              {"pair", json::toStd(pair)},
              {"price", price},
              {"change", change},
              {"changePercent", changePercent},
              {"baseVolume", baseVolume},
              {"metadata", metadata ? *metadata : Json()},
              {"isTrending", isTrending},
              {"isHot", isHot},
              {"status", status}};
}

FuturesMarketEntity FuturesMarketModel::toEntity() const {
  FuturesMarketEntity e{id, symbol, price, change, changePercent, baseVolume, std::nullopt, isTrending, isHot, status};
  // Without metadata the entity's metadata stays empty, so kDefaultFundingRate applies only to
  // metadata that lacks a "fundingRate".
  if (metadata) {
    const Json& m = *metadata;
    e.metadata = FuturesMarketMetadataEntity{objectOrNone(m, "precision"), objectOrNone(m, "limits"),
                                             json::nullableNumber(m, "taker"), json::nullableNumber(m, "maker"),
                                             json::numberOr(m, "fundingRate", kDefaultFundingRate)};
  }
  return e;
}

QList<FuturesMarketModel> futuresMarketModelsFromAnswer(const Json& body) {
  const Json* rows = body.is_array() ? &body : json::nullableArray(json::requireObject(body, "answer"), "data");
  if (!rows) return {};
  return json::recordArray(*rows, [](const Json& row) { return FuturesMarketModel::fromJson(row); });
}

}  // namespace qv::exchange
