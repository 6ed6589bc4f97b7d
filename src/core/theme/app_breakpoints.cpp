/*
 * Derives page margins from a width: 16, 24 or 32 at the sides, 16 or 20 above and below.
 */
#include "core/theme/app_breakpoints.h"

#include <QWidget>

namespace qv {

namespace {
int horizontal(int w) {
  return w >= AppBreakpoints::kWide ? 32 : w >= AppBreakpoints::kMedium ? 24 : 16;
}
}  // namespace

QMargins AppBreakpoints::pagePadding(int w) {
  const int h = horizontal(w);
  const int v = w >= kMedium ? 20 : 16;
  return QMargins(h, v, h, v);
}

QMargins AppBreakpoints::pagePadding(const QWidget* widget) {
  return pagePadding(windowWidth(widget));
}

QMargins AppBreakpoints::horizontalPadding(int w) {
  const int h = horizontal(w);
  return QMargins(h, 0, h, 0);
}

int AppBreakpoints::windowWidth(const QWidget* widget) {
  if (!widget) return 0;
  // Measures the top-level window, so a narrow nested widget still gets the padding of its window.
  return widget->window()->width();
}

}  // namespace qv
