/*
 * Picks the chart's palette from the theme's dark flag and nothing else in the theme.
 */
#include "features/forex/chart/presentation/chart_colors.h"

#include "core/theme/app_theme.h"

namespace qv {

ChartColors ChartColors::forBrightness(bool dark) {
  const QColor up = QColor::fromRgba(0xFF26A69A);
  const QColor down = QColor::fromRgba(0xFFEF5350);
  if (dark) {
    // The values fill the struct by position, so they must follow the order its fields are
    // declared in. The first byte is alpha: 0x14 makes the grid a faint white.
    return {up,
            down,
            QColor::fromRgba(0x14FFFFFF),
            QColor::fromRgba(0x2EFFFFFF),
            QColor::fromRgba(0xFF9AA0A6),
            QColor::fromRgba(0xFFFFFFFF),
            QColor::fromRgba(0xFF8AB4F8)};
  }
  return {up,
          down,
          QColor::fromRgba(0xFFDADCE0),
          QColor::fromRgba(0xFFBDC1C6),
          QColor::fromRgba(0xFF202124),
          QColor::fromRgba(0xFF202124),
          QColor::fromRgba(0xFF3C4043)};
}

ChartColors ChartColors::from(const AppTheme& theme) {
  return forBrightness(theme.colors.dark);
}

}  // namespace qv
