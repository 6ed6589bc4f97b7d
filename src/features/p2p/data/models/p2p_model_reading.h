#pragma once
// Reading and writing steps the P2P wire records share.

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <string_view>

#include "core/json/json_reader.h"

namespace qv::p2p::wire {

// A JSON number truncated toward zero; TypeError naming `key` when it does not
// fit 64 bits.
qint64 truncatedOrThrow(double value, std::string_view key);
std::optional<qint64> nullableTruncated(const Json& obj, std::string_view key);

// The object under `key` as sent; TypeError when missing, null or another kind.
Json requiredObjectCopy(const Json& obj, std::string_view key);
// The object under `key` as sent; none when missing or null.
std::optional<Json> nullableObjectCopy(const Json& obj, std::string_view key);
// An array of objects kept as sent; an element of another kind throws.
std::optional<QList<Json>> nullableObjectList(const Json& obj, std::string_view key);
std::optional<QStringList> nullableStringList(const Json& obj, std::string_view key);

// Writers of optional values: absent becomes null.
Json objectListJson(const std::optional<QList<Json>>& list);
Json dateJson(const QDateTime& value);
Json dateJson(const std::optional<QDateTime>& value);
Json objectOrNull(const std::optional<Json>& value);

// "Name(key: value, ...)" over what `toJson` wrote.
QString recordText(std::string_view name, const Json& written);

template <class Model>
std::optional<Model> nullableRecord(const Json& obj, std::string_view key) {
  const Json* value = json::nullableObject(obj, key);
  if (!value) return std::nullopt;
  return Model::fromJson(*value);
}

template <class List, class Model = typename List::value_type>
std::optional<List> nullableRecords(const Json& obj, std::string_view key) {
  const Json* array = json::nullableArray(obj, key);
  if (!array) return std::nullopt;
  List out;
  out.reserve(array->size());
  for (const Json& element : *array) out.push_back(Model::fromJson(element));
  return out;
}

template <class Model>
Json recordOrNull(const std::optional<Model>& record) {
  return record ? record->toJson() : Json();
}

template <class List>
Json recordsOrNull(const std::optional<List>& records) {
  if (!records) return Json();
  Json out = Json::array();
  for (const auto& record : *records) out.push_back(record.toJson());
  return out;
}

}  // namespace qv::p2p::wire
