#pragma once
// The theme choice in the preferences store under "CACHED_THEME".

#include <functional>
#include <memory>
#include <optional>

#include "features/theme/domain/app_theme_type.h"

namespace qv {

class PreferencesStore;

class ThemeLocalDataSource {
 public:
  static inline const QString kCachedThemeKey = QStringLiteral("CACHED_THEME");

  virtual ~ThemeLocalDataSource() = default;
  // Missing or unknown text gives dark. Throws CacheException when the store fails.
  virtual AppThemeType getSavedTheme() = 0;
  // Dark when the platform reports a dark brightness (or cannot be read), else light.
  virtual AppThemeType getSystemTheme() = 0;
  // Throws CacheException when the store cannot keep it.
  virtual void saveTheme(AppThemeType theme) = 0;
};

class ThemeLocalDataSourceImpl : public ThemeLocalDataSource {
 public:
  // Whether the platform is dark; none when it cannot tell.
  using PlatformBrightness = std::function<std::optional<bool>()>;

  explicit ThemeLocalDataSourceImpl(std::shared_ptr<PreferencesStore> store, PlatformBrightness platformIsDark = {});

  AppThemeType getSavedTheme() override;
  AppThemeType getSystemTheme() override;
  void saveTheme(AppThemeType theme) override;

  // Exact, case-sensitive: "light", "dark", "system"; anything else is dark.
  static AppThemeType parseThemeType(const QString& text);

 private:
  std::shared_ptr<PreferencesStore> store_;
  PlatformBrightness platformIsDark_;
};

}  // namespace qv
