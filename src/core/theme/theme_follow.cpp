/*
 * Applies a restyling callback at once and again on each themeChanged signal of the shared host.
 */
#include "core/theme/theme_follow.h"

#include "core/theme/app_theme_host.h"

namespace qv {

void followTheme(QObject* context, std::function<void()> restyle) {
  // Called before the connect below, which moves the callable away.
  restyle();
  QObject::connect(&AppThemeHost::instance(), &AppThemeHost::themeChanged, context, std::move(restyle));
}

}  // namespace qv
