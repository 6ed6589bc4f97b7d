/*
 * Resolves a widget's theme and window width once, at construction, and answers layout questions
 * from that stored width through AppBreakpoints. The theme is held by reference, so it must
 * outlive the instance. The width does not follow a later resize; a new instance is needed to see
 * it.
 */
#include "core/theme/global_theme_extensions.h"

#include <QWidget>
#include <stdexcept>

#include "core/theme/app_breakpoints.h"
#include "core/theme/app_theme_host.h"

namespace qv {

GlobalThemeExtensions::GlobalThemeExtensions(const QWidget* widget)
    : theme_(AppThemeHost::of(widget)), width_(AppBreakpoints::windowWidth(widget)) {}

GlobalThemeExtensions::GlobalThemeExtensions(const AppTheme& theme, int windowWidth)
    : theme_(theme), width_(windowWidth) {}

const AppDesignTokens& GlobalThemeExtensions::design() const {
  if (!theme_.design) throw std::logic_error("AppDesignTokens are missing from the active theme.");
  return *theme_.design;
}

bool GlobalThemeExtensions::isSmallScreen() const {
  return AppBreakpoints::isSmallScreen(width_);
}
QMargins GlobalThemeExtensions::horizontalPadding() const {
  return AppBreakpoints::horizontalPadding(width_);
}
QMargins GlobalThemeExtensions::pagePadding() const {
  return AppBreakpoints::pagePadding(width_);
}

}  // namespace qv
