/*
 * Gathers the fixed measures and text styles of the funding pages' top bar in one look; callers
 * vary only the leading icon and tooltip. The styles are functions of the theme, so their colours
 * are not fixed here.
 */
#include "features/forex/presentation/widgets/funding_app_bar.h"

#include "core/theme/app_fonts.h"

namespace qv {

BackAppBarLook fundingBarLook(const QString& leadingIcon, const QString& leadingTooltip) {
  return {.margins = QMargins(8, 0, 8, 1),
          .spacing = 4,
          .titleGap = 8,
          .buttonSize = 40,
          .height = 56,
          .titleStyle = [](const GlobalThemeExtensions& t) { return AppFonts::inter(t.textPrimary(), 700, 16); },
          .subtitleStyle = [](const GlobalThemeExtensions& t) { return AppFonts::inter(t.textSecondary(), 500, 11.5); },
          .filled = true,
          .tintOnAnyFocus = true,
          .leadingIcon = leadingIcon,
          .leadingTooltip = leadingTooltip};
}

}  // namespace qv
