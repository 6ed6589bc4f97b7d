#include "core/storage/file_preferences_store.h"

#include <QFile>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <cmath>

#include "core/json/wire_limits.h"
#include "core/storage/owner_only_file.h"

Q_LOGGING_CATEGORY(lcPreferences, "qv.storage.preferences")

namespace qv {

namespace {

std::optional<PreferenceValue> fromJson(const Json& v) {
  if (v.is_string()) return PreferenceValue(json::toQString(v.get<std::string>()));
  if (v.is_boolean()) return PreferenceValue(v.get<bool>());
  if (v.is_number_integer()) return PreferenceValue(static_cast<qint64>(v.get<std::int64_t>()));
  if (v.is_number_float()) return PreferenceValue(v.get<double>());
  if (v.is_array()) {
    QStringList list;
    for (const auto& item : v) {
      if (!item.is_string()) return std::nullopt;
      list.append(json::toQString(item.get<std::string>()));
    }
    return PreferenceValue(list);
  }
  return std::nullopt;
}

std::optional<Json> toJson(const PreferenceValue& value) {
  return std::visit(
      [](const auto& v) -> std::optional<Json> {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, QString>) {
          return Json(json::toStd(v));
        } else if constexpr (std::is_same_v<T, QStringList>) {
          Json list = Json::array();
          for (const auto& s : v) list.push_back(json::toStd(s));
          return list;
        } else if constexpr (std::is_same_v<T, double>) {
          // JSON has no place for NaN or infinity.
          if (!std::isfinite(v)) return std::nullopt;
          return Json(v);
        } else {
          return Json(v);
        }
      },
      value);
}

}  // namespace

FilePreferencesStore::FilePreferencesStore(QString filePath) : path_(std::move(filePath)) {
  if (!QFile::exists(path_)) return;
  const auto bytes = ownerOnly::readFile(path_, static_cast<qint64>(wire::kMaxRestBodyBytes));
  if (!bytes) {
    qCInfo(lcPreferences) << "Preferences file unreadable or too large; starting empty";
    return;
  }
  Json loaded = json::parse(*bytes);
  if (loaded.is_object()) {
    values_ = std::move(loaded);
  } else {
    qCInfo(lcPreferences) << "Preferences file is not a JSON object; starting empty";
  }
}

QString FilePreferencesStore::defaultPath() {
  return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/preferences.json");
}

std::optional<PreferenceValue> FilePreferencesStore::value(const QString& key) const {
  const Json* v = json::find(values_, json::toStd(key));
  return v ? fromJson(*v) : std::nullopt;
}

bool FilePreferencesStore::setValue(const QString& key, const PreferenceValue& value) {
  auto encoded = toJson(value);
  if (!encoded) return false;
  Json next = values_;
  next[json::toStd(key)] = std::move(*encoded);
  if (!save(next)) return false;
  values_ = std::move(next);
  return true;
}

bool FilePreferencesStore::remove(const QString& key) {
  const std::string k = json::toStd(key);
  if (!values_.contains(k)) return true;
  Json next = values_;
  next.erase(k);
  if (!save(next)) return false;
  values_ = std::move(next);
  return true;
}

QStringList FilePreferencesStore::keys() const {
  QStringList out;
  for (auto it = values_.begin(); it != values_.end(); ++it) out.append(json::toQString(it.key()));
  return out;
}

bool FilePreferencesStore::save(const Json& values) const {
  // It holds the user record and cached account data: for this user's eyes only.
  return ownerOnly::writeFile(path_, QByteArray::fromStdString(values.dump(2)));
}

}  // namespace qv
