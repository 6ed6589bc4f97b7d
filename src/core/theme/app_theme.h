#pragma once
// One complete visual theme: colour roles, text scale, design tokens and the few
// component colours that the roles do not give.

#include <QColor>
#include <optional>

#include "core/theme/app_design_tokens.h"
#include "core/theme/app_fonts.h"

namespace qv {

struct AppColorScheme {
  bool dark = false;
  QColor primary, onPrimary;
  std::optional<QColor> primaryContainer, onPrimaryContainer;
  QColor secondary, onSecondary, secondaryContainer, onSecondaryContainer;
  QColor tertiary, tertiaryContainer;
  QColor error, onError;
  QColor surface, onSurface, surfaceVariant;
  std::optional<QColor> surfaceContainerHighest, onSurfaceVariant;
  QColor outline, outlineVariant, shadow;
  QColor background, onBackground;
  bool operator==(const AppColorScheme&) const = default;
};

struct AppTheme {
  QString name;  // "light" or "dark"
  AppColorScheme colors;
  TextTheme textTheme;
  QColor scaffoldBackground;
  std::optional<AppDesignTokens> design;
  // Component colours of the navigation rail and bar.
  QColor navBackground;
  QColor navIndicator;
  QColor switchTrackOff;
  QColor switchThumbOff;
  bool operator==(const AppTheme&) const = default;

  bool isDark() const { return colors.dark; }
};

}  // namespace qv
