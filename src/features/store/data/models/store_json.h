#pragma once
// Whole numbers of the store's records: any JSON number, cut toward zero; text
// and other kinds throw json::TypeError, as does a real beyond 64 bits.

#include "core/json/json_reader.h"

namespace qv::store {

qint64 requiredTruncated(const Json& json, std::string_view key);
// None when missing or null.
std::optional<qint64> nullableTruncated(const Json& json, std::string_view key);
inline qint64 truncatedOr(const Json& json, std::string_view key, qint64 fallback) {
  return nullableTruncated(json, key).value_or(fallback);
}

}  // namespace qv::store
