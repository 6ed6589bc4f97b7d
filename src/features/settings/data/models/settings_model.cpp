/*
 * Converts settings between JSON and the model, refusing a wrong shape with a FormatException
 * rather than skipping the bad part. Server answers and stored copies share one reader; the stored
 * form is checked more strictly first.
 */
#include "features/settings/data/models/settings_model.h"

#include "core/errors/exceptions.h"

namespace qv {

namespace {

[[noreturn]] void malformed(const char* what) {
  throw FormatException(QStringLiteral("Malformed settings: ") + QString::fromLatin1(what));
}

// One bad item rejects the whole list, while an empty list is valid. The null tests come first
// because a missing key is seen as a null pointer.
QList<SettingItemModel> readItems(const Json* items) {
  if (!items || !items->is_array()) malformed("\"settings\" is not a list");
  QList<SettingItemModel> out;
  for (const Json& item : *items) {
    const Json* key = json::find(item, "key");
    const Json* value = json::find(item, "value");
    if (!key || !key->is_string() || !value || !value->is_string()) malformed("an item's key or value is not text");
    out.append({json::text(key), json::text(value)});
  }
  return out;
}

QStringList readExtensions(const Json* extensions) {
  QStringList out;
  if (!extensions || extensions->is_null()) return out;
  if (!extensions->is_array()) malformed("\"extensions\" is not a list");
  for (const Json& name : *extensions) {
    if (!name.is_string()) malformed("an extension is not text");
    out.append(json::text(&name));
  }
  return out;
}

}  // namespace

SettingsModel SettingsModel::fromJson(const Json& json) {
  return {readItems(json::find(json, "settings")), readExtensions(json::find(json, "extensions"))};
}

// toJson() writes "extensions" even when there are none, so a stored copy without the array was
// not written by it.
SettingsModel SettingsModel::fromStoredJson(const Json& json) {
  const Json* extensions = json::find(json, "extensions");
  if (!extensions || !extensions->is_array()) malformed("\"extensions\" is missing");
  return fromJson(json);
}

Json SettingsModel::toJson() const {
  Json items = Json::array();
  for (const auto& item : settings)
    items.push_back(Json{{"key", json::toStd(item.key)}, {"value", json::toStd(item.value)}});
  // Starts as an array because a default Json is null: with no extensions it would be stored as
  // null, which fromStoredJson() refuses.
  Json names = Json::array();
  for (const auto& name : extensions) names.push_back(json::toStd(name));
  return Json{{"settings", std::move(items)}, {"extensions", std::move(names)}};
}

}  // namespace qv
