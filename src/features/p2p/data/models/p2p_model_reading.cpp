/*
 * Holds the shared steps by which wire records read optional or strict values and write them back.
 * The readers keep a missing key apart from an empty value, and the writers turn a missing value
 * into null, so that difference survives a round trip.
 */
#include "features/p2p/data/models/p2p_model_reading.h"

namespace qv::p2p::wire {

// 7.9 gives 7; 1e19 lies above the 64-bit maximum of about 9.22e18 and throws.
qint64 truncatedOrThrow(double value, std::string_view key) {
  const auto whole = json::truncatedInteger(value);
  if (!whole) throw json::TypeError("type error: \"" + std::string(key) + "\" holds a number beyond 64 bits");
  return *whole;
}

// Only absence gives no value; a number that is too large still throws.
std::optional<qint64> nullableTruncated(const Json& obj, std::string_view key) {
  const auto number = json::nullableNumber(obj, key);
  if (!number) return std::nullopt;
  return truncatedOrThrow(*number, key);
}

// nullableObject itself refuses other kinds, so the throw here covers a missing or null key.
Json requiredObjectCopy(const Json& obj, std::string_view key) {
  const Json* value = json::nullableObject(obj, key);
  if (!value) throw json::TypeError("type error: \"" + std::string(key) + "\" is missing, expected an object");
  return *value;
}

std::optional<Json> nullableObjectCopy(const Json& obj, std::string_view key) {
  const Json* value = json::nullableObject(obj, key);
  if (!value) return std::nullopt;
  return *value;
}

// An empty array gives an empty list, not none.
std::optional<QList<Json>> nullableObjectList(const Json& obj, std::string_view key) {
  const Json* array = json::nullableArray(obj, key);
  if (!array) return std::nullopt;
  QList<Json> out;
  out.reserve(static_cast<qsizetype>(array->size()));
  for (const Json& element : *array) out.append(json::requireObject(element, key));
  return out;
}

std::optional<QStringList> nullableStringList(const Json& obj, std::string_view key) {
  const Json* array = json::nullableArray(obj, key);
  if (!array) return std::nullopt;
  return json::stringArray(*array, key);
}

// None becomes null and an empty list becomes [], mirroring nullableObjectList.
Json objectListJson(const std::optional<QList<Json>>& list) {
  if (!list) return Json();
  Json out = Json::array();
  for (const Json& element : *list) out.push_back(element);
  return out;
}

Json dateJson(const QDateTime& value) {
  return json::isoAsHeld(value);
}

Json dateJson(const std::optional<QDateTime>& value) {
  return value ? dateJson(*value) : Json();
}

Json objectOrNull(const std::optional<Json>& value) {
  return value ? *value : Json();
}

// An object with amount 5 and views 3 gives "Name(amount: 5, views: 3)"; an empty one gives
// "Name()".
QString recordText(std::string_view name, const Json& written) {
  QStringList fields;
  for (const auto& [key, value] : written.items()) fields << json::toQString(key) + ": " + json::displayText(&value);
  return json::toQString(std::string(name)) + u'(' + fields.join(QStringLiteral(", ")) + u')';
}

}  // namespace qv::p2p::wire
