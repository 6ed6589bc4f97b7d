#pragma once
// States and events of the theme choice.

#include <optional>
#include <variant>

#include "core/errors/failures.h"
#include "features/theme/domain/app_theme_type.h"

namespace qv {

struct ThemeInitial {
  bool operator==(const ThemeInitial&) const = default;
};
struct ThemeLoading {
  bool operator==(const ThemeLoading&) const = default;
};
struct ThemeLoaded {
  AppThemeType themeType = AppThemeType::dark;
  // The platform brightness read at load time (light or dark); none when it could not be read.
  std::optional<AppThemeType> systemTheme;
  bool operator==(const ThemeLoaded&) const = default;
};
struct ThemeError {
  Failure failure;
  bool operator==(const ThemeError& o) const {
    return failure.kind() == o.failure.kind() && failure.message() == o.failure.message() &&
           failure.code() == o.failure.code();
  }
};
using ThemeState = std::variant<ThemeInitial, ThemeLoading, ThemeLoaded, ThemeError>;

struct ThemeLoadRequested {};
struct ThemeToggleRequested {};
struct ThemeChangeRequested {
  AppThemeType themeType = AppThemeType::dark;
};
struct ThemeResetToSystemRequested {};
using ThemeEvent =
    std::variant<ThemeLoadRequested, ThemeToggleRequested, ThemeChangeRequested, ThemeResetToSystemRequested>;

}  // namespace qv
