#pragma once
// The backend's public settings as "/api/settings" sends them and as the
// preferences store keeps them under "app_settings".

#include <QList>
#include <QString>
#include <QStringList>

#include "core/json/json_reader.h"

namespace qv {

struct SettingItemModel {
  QString key;
  QString value;
  bool operator==(const SettingItemModel&) const = default;
};

struct SettingsModel {
  QList<SettingItemModel> settings;
  QStringList extensions;

  // Strict: "settings" must be an array of {"key": text, "value": text};
  // "extensions" may be missing or null, else an array of texts. Throws
  // FormatException on anything else.
  static SettingsModel fromJson(const Json& json);
  // The stored form; both arrays are required when it is read back.
  static SettingsModel fromStoredJson(const Json& json);
  Json toJson() const;

  bool operator==(const SettingsModel&) const = default;
};

}  // namespace qv
