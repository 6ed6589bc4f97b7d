/*
 * Reads a whole number in two steps: a check of presence and kind, then a conversion to 64 bits
 * that throws when the number does not fit.
 */
#include "features/store/data/models/store_json.h"

namespace qv::store {

qint64 requiredTruncated(const Json& json, std::string_view key) {
  // Called for its throw alone; the value is read again below.
  json::requiredNumber(json, key);
  if (auto whole = json::wholeNumber(json::find(json, key))) return *whole;
  throw json::TypeError("type error: \"" + std::string(key) + "\" holds a number beyond 64 bits");
}

std::optional<qint64> nullableTruncated(const Json& json, std::string_view key) {
  if (!json::nullableNumber(json, key)) return std::nullopt;
  return requiredTruncated(json, key);
}

}  // namespace qv::store
