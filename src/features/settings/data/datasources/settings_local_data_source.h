#pragma once
// The last good settings answer in the preferences store ("app_settings") with
// the local time it was written ("settings_timestamp").

#include <QDateTime>
#include <memory>
#include <optional>

#include "core/time/clock.h"
#include "features/settings/data/models/settings_model.h"

namespace qv {

class PreferencesStore;

class SettingsLocalDataSource {
 public:
  static inline const QString kSettingsKey = QStringLiteral("app_settings");
  static inline const QString kTimestampKey = QStringLiteral("settings_timestamp");

  virtual ~SettingsLocalDataSource() = default;
  virtual void cacheSettings(const SettingsModel& model) = 0;
  // None when missing; a copy that cannot be read is removed and gives none.
  virtual std::optional<SettingsModel> getCachedSettings() = 0;
  virtual std::optional<QDateTime> getCachedTimestamp() = 0;
  // Written less than the configured cache duration ago.
  virtual bool isSettingsCached() = 0;
  virtual void clearCache() = 0;
};

class SettingsLocalDataSourceImpl : public SettingsLocalDataSource {
 public:
  explicit SettingsLocalDataSourceImpl(std::shared_ptr<PreferencesStore> store, Clock& clock = Clock::system())
      : store_(std::move(store)), clock_(clock) {}

  void cacheSettings(const SettingsModel& model) override;
  std::optional<SettingsModel> getCachedSettings() override;
  std::optional<QDateTime> getCachedTimestamp() override;
  bool isSettingsCached() override;
  void clearCache() override;

 private:
  std::shared_ptr<PreferencesStore> store_;
  Clock& clock_;
};

}  // namespace qv
