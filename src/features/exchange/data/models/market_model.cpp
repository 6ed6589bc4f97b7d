/*
 * Reads markets from JSON, writes them back, renders them as text and maps them to entities.
 * Reading goes from the outside in: the market, its metadata, then precision and limits, each
 * level with its own reader. A json::TypeError passes up through these levels unless it comes from
 * a single limit, so metadata with a bad precision costs the whole market. The toJson and toString
 * methods follow the same nesting, and toEntity reduces the nested limits to optional bounds.
 */
#include "features/exchange/data/models/market_model.h"

#include <QStringList>

namespace qv::exchange {

namespace {

// The reference points into `json`, so it may be used only while that document lives.
const Json& requiredObject(const Json& json, std::string_view key) {
  const Json* value = json::nullableObject(json, key);
  if (!value) throw json::TypeError("type error: \"" + std::string(key) + "\" is missing, expected an object");
  return *value;
}

// Drops the fraction, so 8.0 and 8.9 both read as 8. A number that does not fit in qint64 throws
// instead of wrapping.
qint64 requiredTruncatedInteger(const Json& json, std::string_view key) {
  const auto whole = json::truncatedInteger(json::requiredNumber(json, key));
  if (!whole) throw json::TypeError("type error: \"" + std::string(key) + "\" holds a number beyond 64 bits");
  return *whole;
}

// Absent, null, not an object, an empty object or one that does not read: none.
std::optional<MarketLimitModel> limitOrNone(const Json& json, std::string_view key) {
  const Json* value = json::find(json, key);
  if (!value || !value->is_object() || value->empty()) return std::nullopt;
  try {
    return MarketLimitModel::fromJson(*value);
  } catch (const json::TypeError&) {
    // Swallowing the error here keeps one unreadable limit from failing the market: {"min": "1"}
    // loses this limit and nothing else.
    return std::nullopt;
  }
}

// Keeps the key in the output with an explicit null for an absent record instead of dropping it.
template <class T>
Json recordOrNull(const std::optional<T>& record) {
  return record ? record->toJson() : Json(nullptr);
}

// Field values in the text form: text as it is, numbers and maps as JSON.
QString valueText(const Json& value) {
  if (value.is_string()) return json::toQString(value.get_ref<const std::string&>());
  return json::toQString(value.dump());
}

// An absent record prints as the word null, the same text valueText gives for an absent number.
template <class T>
QString recordText(const std::optional<T>& record) {
  return record ? record->toString() : QStringLiteral("null");
}

// Joins the parts in the order given: a limit with min 0.5 and no max becomes
// "MarketLimitModel(min: 0.5, max: null)". Texts go in without quotes or escaping, so the result
// cannot be parsed back reliably.
QString fieldsText(const char* name, const QList<QPair<const char*, QString>>& fields) {
  QStringList parts;
  for (const auto& [key, text] : fields) parts << QLatin1String(key) + QStringLiteral(": ") + text;
  return QLatin1String(name) + u'(' + parts.join(QStringLiteral(", ")) + u')';
}

QString boolText(bool value) {
  return value ? QStringLiteral("true") : QStringLiteral("false");
}

}  // namespace

// A limit needs its "min"; without one the error makes limitOrNone drop the limit, "max" included.
MarketLimitModel MarketLimitModel::fromJson(const Json& json) {
  return {json::requiredNumber(json, "min"), json::nullableNumber(json, "max")};
}

Json MarketLimitModel::toJson() const {
  Json out = Json::object();
  out["min"] = min;
  out["max"] = json::orNull(max);
  return out;
}

QString MarketLimitModel::toString() const {
  return fieldsText("MarketLimitModel", {{"min", valueText(min)}, {"max", valueText(json::orNull(max))}});
}

MarketLimitsModel MarketLimitsModel::fromJson(const Json& json) {
  MarketLimitsModel out;
  out.amount = limitOrNone(json, "amount");
  out.price = limitOrNone(json, "price");
  out.cost = limitOrNone(json, "cost");
  // Leverage is copied without reading its keys, and a value that is not an object is ignored. An
  // empty leverage object is kept, whereas an empty amount, price or cost object counts as absent.
  if (const Json* leverage = json::find(json, "leverage"); leverage && leverage->is_object()) out.leverage = *leverage;
  return out;
}

Json MarketLimitsModel::toJson() const {
  Json out = Json::object();
  out["amount"] = recordOrNull(amount);
  out["price"] = recordOrNull(price);
  out["cost"] = recordOrNull(cost);
  out["leverage"] = leverage ? *leverage : Json(nullptr);
  return out;
}

QString MarketLimitsModel::toString() const {
  return fieldsText("MarketLimitsModel", {{"amount", recordText(amount)},
                                          {"price", recordText(price)},
                                          {"cost", recordText(cost)},
                                          {"leverage", leverage ? valueText(*leverage) : QStringLiteral("null")}});
}

// The values follow the field order, price before amount. Both are qint64, so swapping them would
// still compile.
MarketPrecisionModel MarketPrecisionModel::fromJson(const Json& json) {
  return {requiredTruncatedInteger(json, "price"), requiredTruncatedInteger(json, "amount")};
}

Json MarketPrecisionModel::toJson() const {
  Json out = Json::object();
  out["price"] = price;
  out["amount"] = amount;
  return out;
}

QString MarketPrecisionModel::toString() const {
  return fieldsText("MarketPrecisionModel", {{"price", QString::number(price)}, {"amount", QString::number(amount)}});
}

// "taker" and "maker" may be absent, but precision and limits must be objects. An empty limits
// object passes, while an empty precision object throws for its missing keys.
MarketMetadataModel MarketMetadataModel::fromJson(const Json& json) {
  MarketMetadataModel out;
  out.taker = json::nullableNumber(json, "taker");
  out.maker = json::nullableNumber(json, "maker");
  out.precision = MarketPrecisionModel::fromJson(requiredObject(json, "precision"));
  out.limits = MarketLimitsModel::fromJson(requiredObject(json, "limits"));
  return out;
}

Json MarketMetadataModel::toJson() const {
  Json out = Json::object();
  out["taker"] = json::orNull(taker);
  out["maker"] = json::orNull(maker);
  out["precision"] = precision.toJson();
  out["limits"] = limits.toJson();
  return out;
}

QString MarketMetadataModel::toString() const {
  return fieldsText("MarketMetadataModel", {{"taker", valueText(json::orNull(taker))},
                                            {"maker", valueText(json::orNull(maker))},
                                            {"precision", precision.toString()},
                                            {"limits", limits.toString()}});
}

// The flags have no fallback here: a market lacking "isHot" throws, although the field's own
// default is false.
MarketModel MarketModel::fromJson(const Json& json) {
  json::requireObject(json, "market");
  MarketModel out;
  out.id = json::requiredString(json, "id");
  out.currency = json::requiredString(json, "currency");
  out.pair = json::requiredString(json, "pair");
  out.isTrending = json::requiredBool(json, "isTrending");
  out.isHot = json::requiredBool(json, "isHot");
  out.status = json::requiredBool(json, "status");
  out.isEco = json::requiredBool(json, "isEco");
  // Missing or null metadata leaves the field empty, whereas {} throws for its missing
  // "precision".
  if (const Json* metadata = json::nullableObject(json, "metadata"))
    out.metadata = MarketMetadataModel::fromJson(*metadata);
  out.icon = json::nullableString(json, "icon");
  return out;
}

// The readers accept the nulls written for absent parts, so the output can be fed back to
// fromJson.
Json MarketModel::toJson() const {
  Json out = Json::object();
  out["id"] = json::toStd(id);
  out["currency"] = json::toStd(currency);
  out["pair"] = json::toStd(pair);
  out["isTrending"] = isTrending;
  out["isHot"] = isHot;
  out["status"] = status;
  out["isEco"] = isEco;
  out["metadata"] = recordOrNull(metadata);
  out["icon"] = json::orNull(icon);
  return out;
}

QString MarketModel::toString() const {
  return fieldsText("MarketModel", {{"id", id},
                                    {"currency", currency},
                                    {"pair", pair},
                                    {"isTrending", boolText(isTrending)},
                                    {"isHot", boolText(isHot)},
                                    {"status", boolText(status)},
                                    {"isEco", boolText(isEco)},
                                    {"metadata", recordText(metadata)},
                                    {"icon", icon.value_or(QStringLiteral("null"))}});
}

MarketEntity MarketModel::toEntity() const {
  MarketEntity out;
  out.id = id;
  // The parts are joined without changing their case: currency "BTC" and pair "USDT" give
  // "BTC/USDT".
  out.symbol = currency + u'/' + pair;
  out.currency = currency;
  out.pair = pair;
  out.isTrending = isTrending;
  out.isHot = isHot;
  out.status = status;
  out.isEco = isEco;
  out.icon = icon;
  // Without metadata the entity keeps its own defaults for precision, limits, taker and maker.
  if (!metadata) return out;
  out.precision = MarketPrecisionEntity{metadata->precision.price, metadata->precision.amount};
  // A limit that is present has a min, so none here means that the limit itself is absent.
  const auto minOf = [](const std::optional<MarketLimitModel>& l) { return l ? std::optional(l->min) : std::nullopt; };
  // None here means either no limit or a limit without an upper bound; the min tells the two
  // apart.
  const auto maxOf = [](const std::optional<MarketLimitModel>& l) { return l ? l->max : std::nullopt; };
  const MarketLimitsModel& limits = metadata->limits;
  // Filled by position, min before max, for amount, price and cost. The six values share one type,
  // so the compiler would not notice a swap.
  out.limits = MarketLimitsEntity{minOf(limits.amount), maxOf(limits.amount), minOf(limits.price),
                                  maxOf(limits.price),  minOf(limits.cost),   maxOf(limits.cost)};
  out.taker = metadata->taker;
  out.maker = metadata->maker;
  return out;
}

}  // namespace qv::exchange
