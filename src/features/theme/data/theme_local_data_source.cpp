/*
 * Reads and writes the theme choice as text in the preferences store and asks the platform whether
 * it is dark. A missing store or a standard exception from it reaches the caller as
 * CacheException, while a failing platform query just falls back to dark.
 */
#include "features/theme/data/theme_local_data_source.h"

#include "core/errors/exceptions.h"
#include "core/storage/preferences_store.h"
#include "core/theme/app_theme_host.h"

namespace qv {

ThemeLocalDataSourceImpl::ThemeLocalDataSourceImpl(std::shared_ptr<PreferencesStore> store,
                                                   PlatformBrightness platformIsDark)
    : store_(std::move(store)), platformIsDark_(std::move(platformIsDark)) {
  // Filled in here so that getSystemTheme can call it without testing for an empty function.
  if (!platformIsDark_) platformIsDark_ = [] { return AppThemeHost::platformIsDark(); };
}

AppThemeType ThemeLocalDataSourceImpl::parseThemeType(const QString& text) {
  if (text == QLatin1String("light")) return AppThemeType::light;
  if (text == QLatin1String("system")) return AppThemeType::system;
  // "dark" ends here too. A new type needs its own test above, or it reads back as dark.
  return AppThemeType::dark;
}

AppThemeType ThemeLocalDataSourceImpl::getSavedTheme() {
  try {
    if (!store_) throw CacheException(QStringLiteral("Failed to get saved theme"));
    const std::optional<QString> saved = store_->getString(kCachedThemeKey);
    return saved ? parseThemeType(*saved) : AppThemeType::dark;
  } catch (const CacheException&) {
    // Passed on as it is, to keep its own message.
    throw;
  } catch (const std::exception&) {
    throw CacheException(QStringLiteral("Failed to get saved theme"));
  }
}

AppThemeType ThemeLocalDataSourceImpl::getSystemTheme() {
  try {
    const std::optional<bool> dark = platformIsDark_();
    // No answer counts as dark; only a definite false gives light.
    return dark.value_or(true) ? AppThemeType::dark : AppThemeType::light;
  } catch (...) {
    return AppThemeType::dark;
  }
}

void ThemeLocalDataSourceImpl::saveTheme(AppThemeType theme) {
  bool saved = false;
  try {
    // A null store, a false return and a standard exception all end in the one throw below.
    saved = store_ && store_->setString(kCachedThemeKey, themeTypeText(theme));
  } catch (const std::exception&) {
    saved = false;
  }
  if (!saved) throw CacheException(QStringLiteral("Failed to save theme"));
}

}  // namespace qv
