#pragma once
// Responsive page padding by window width.

#include <QMargins>

class QWidget;

namespace qv {

class AppBreakpoints {
 public:
  static constexpr int kSmallScreen = 600;
  static constexpr int kMedium = 720;
  static constexpr int kWide = 1440;

  // Horizontal 32 / 24 / 16 at widths >= 1440 / >= 720 / below; vertical 20 from 720, else 16.
  static QMargins pagePadding(int windowWidth);
  static QMargins pagePadding(const QWidget* widget);
  // The horizontal part alone (vertical 0).
  static QMargins horizontalPadding(int windowWidth);
  static bool isSmallScreen(int windowWidth) { return windowWidth < kSmallScreen; }
  // The width of the window that holds `widget`.
  static int windowWidth(const QWidget* widget);
};

}  // namespace qv
