/*
 * Keeps one settings copy as JSON text and its write time under two separate keys. Freshness is
 * judged from the time alone, without reading the copy, so clearing has to remove both.
 */
#include "features/settings/data/datasources/settings_local_data_source.h"

#include "core/config/app_config.h"
#include "core/errors/exceptions.h"
#include "core/storage/preferences_store.h"

namespace qv {

void SettingsLocalDataSourceImpl::cacheSettings(const SettingsModel& model) {
  // The time is written only once the text is stored, so a failed first write does not make an
  // older copy look fresh.
  const bool stored = store_->setString(kSettingsKey, QString::fromStdString(model.toJson().dump())) &&
                      store_->setString(kTimestampKey, clock_.now().toLocalTime().toString(Qt::ISODateWithMs));
  if (!stored) throw CacheException(QStringLiteral("Failed to store settings"));
}

std::optional<SettingsModel> SettingsLocalDataSourceImpl::getCachedSettings() {
  const auto text = store_->getString(kSettingsKey);
  if (!text) return std::nullopt;
  try {
    const Json stored = json::parse(text->toUtf8());
    if (stored.is_discarded()) throw FormatException(QStringLiteral("Stored settings are not JSON"));
    return SettingsModel::fromStoredJson(stored);
  } catch (const FormatException&) {
    clearCache();
    return std::nullopt;
  }
}

std::optional<QDateTime> SettingsLocalDataSourceImpl::getCachedTimestamp() {
  const auto text = store_->getString(kTimestampKey);
  if (!text) return std::nullopt;
  QDateTime at = QDateTime::fromString(*text, Qt::ISODateWithMs);
  if (!at.isValid()) at = QDateTime::fromString(*text, Qt::ISODate);
  if (!at.isValid()) return std::nullopt;
  return at;
}

bool SettingsLocalDataSourceImpl::isSettingsCached() {
  const auto at = getCachedTimestamp();
  if (!at) return false;
  // Whole seconds are compared and fractions dropped: with a duration of 60, an age of 59,999 ms
  // counts as 59 and is fresh, 60,000 ms is not.
  return (clock_.nowMs() - at->toMSecsSinceEpoch()) / 1000 < AppConfig::settingsCacheDuration();
}

void SettingsLocalDataSourceImpl::clearCache() {
  store_->remove(kSettingsKey);
  store_->remove(kTimestampKey);
}

}  // namespace qv
