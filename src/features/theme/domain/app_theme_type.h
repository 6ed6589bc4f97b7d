#pragma once

#include <QString>

namespace qv {

enum class AppThemeType { light, dark, system };

// The stored text: "light", "dark" or "system".
inline QString themeTypeText(AppThemeType type) {
  switch (type) {
    case AppThemeType::light:
      return QStringLiteral("light");
    case AppThemeType::dark:
      return QStringLiteral("dark");
    case AppThemeType::system:
      return QStringLiteral("system");
  }
  return QStringLiteral("dark");
}

}  // namespace qv
