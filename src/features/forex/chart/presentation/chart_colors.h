#pragma once

#include <QColor>

namespace qv {

struct AppTheme;

// The chart's theme-dependent colours; candles keep the same pair in both themes.
struct ChartColors {
  QColor up;
  QColor down;
  QColor grid;        // dashed grid and guide lines
  QColor axis;        // axis lines and sub-pane separators
  QColor text;        // axis labels and header details
  QColor strongText;  // interval code, sub-pane titles
  QColor crosshair;   // crosshair lines and its price tag

  static ChartColors from(const AppTheme& theme);
  static ChartColors forBrightness(bool dark);

  // Colours that mean the same in both themes.
  static constexpr QRgb kBuy = 0xFF1A73E8;   // buy side, take-profit, the header's symbol
  static constexpr QRgb kSell = 0xFFD93025;  // sell side, stop-loss
  static constexpr QRgb kHistogramUp = 0xAD10B981;
  static constexpr QRgb kHistogramDown = 0xADEF4444;
  static constexpr QRgb kDarkBackground = 0xFF0E131A;

  bool operator==(const ChartColors&) const = default;
};

}  // namespace qv
