#pragma once
// Shortcuts to the active theme of a widget: colours, design tokens and the text
// styles every screen uses.
//
//   GlobalThemeExtensions t(this);
//   painter.setPen(t.priceUpColor());
//   label->setTextStyle(t.h4());

#include <QMargins>

#include "core/theme/app_theme.h"

class QWidget;

namespace qv {

class GlobalThemeExtensions {
 public:
  // The theme of `widget` (its subtree's, else the app-wide one) and its window width.
  explicit GlobalThemeExtensions(const QWidget* widget);
  GlobalThemeExtensions(const AppTheme& theme, int windowWidth);

  const AppTheme& theme() const { return theme_; }
  const AppColorScheme& colors() const { return theme_.colors; }
  // Throws std::logic_error "AppDesignTokens are missing from the active theme."
  // under a theme built without them.
  const AppDesignTokens& design() const;
  const TextTheme& textTheme() const { return theme_.textTheme; }

  QColor background() const { return theme_.scaffoldBackground; }
  QColor textPrimary() const { return colors().onSurface; }
  QColor textSecondary() const { return colors().onSurfaceVariant.value_or(colors().onSurface); }
  QColor textTertiary() const { return design().textTertiary; }
  QColor borderColor() const { return design().border; }
  QColor dividerColor() const { return design().border; }
  QColor cardBackground() const { return design().cardBackground; }
  QColor inputBackground() const { return colors().surfaceContainerHighest.value_or(colors().surface); }
  QColor priceUpColor() const { return design().priceUp; }
  QColor priceDownColor() const { return design().priceDown; }
  QColor buyColor() const { return design().priceUp; }
  QColor sellColor() const { return design().priceDown; }
  QColor warningColor() const { return design().warning; }
  bool isDarkMode() const { return colors().dark; }

  int screenWidth() const { return width_; }
  bool isSmallScreen() const;
  QMargins horizontalPadding() const;
  QMargins pagePadding() const;

  TextStyle h3() const { return AppFonts::displaySmall(textPrimary()); }
  TextStyle h4() const { return AppFonts::headlineLarge(textPrimary()); }
  TextStyle h5() const { return AppFonts::headlineMedium(textPrimary()); }
  TextStyle h6() const { return AppFonts::headlineSmall(textPrimary()); }
  TextStyle bodyL() const { return AppFonts::bodyLarge(textSecondary()); }
  TextStyle bodyM() const { return AppFonts::bodyMedium(textSecondary()); }
  TextStyle bodyS() const { return AppFonts::bodySmall(textTertiary()); }
  TextStyle labelL() const { return AppFonts::labelLarge(textPrimary()); }
  TextStyle labelM() const { return AppFonts::labelMedium(textSecondary()); }
  TextStyle labelS() const { return AppFonts::labelSmall(textTertiary()); }
  TextStyle buttonText() const { return AppFonts::buttonText(); }

 private:
  const AppTheme& theme_;
  int width_;
};

}  // namespace qv
