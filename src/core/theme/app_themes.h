#pragma once
// The app's two themes and their translation into Qt: a palette and one style
// sheet generated from the tokens, on the Fusion style.

#include <QPalette>
#include <QString>

#include "core/theme/app_theme.h"

namespace qv {

class AppThemes {
 public:
  // Each call builds a new theme.
  static AppTheme lightTheme();
  static AppTheme darkTheme();

  static QPalette palette(const AppTheme& theme);
  static QString styleSheet(const AppTheme& theme);
};

}  // namespace qv
