/*
 * Wraps chips onto lines with a single routine that either measures or moves them, so the reported
 * height and the real layout can't drift apart.
 */
#include "features/support/presentation/widgets/support_chip_flow.h"

namespace qv {

void SupportChipFlow::addChip(QWidget* chip) {
  chip->setParent(this);
  // setParent hides a widget, so it has to be shown again.
  chip->show();
  chips_.append(chip);
  place(width(), true);
  updateGeometry();
}

void SupportChipFlow::clearChips() {
  qDeleteAll(chips_);
  chips_.clear();
  updateGeometry();
}

QSize SupportChipFlow::sizeHint() const {
  const int w = width() > 0 ? width() : 360;
  return {w, heightForWidth(w)};
}

QSize SupportChipFlow::minimumSizeHint() const {
  return {80, heightForWidth(width() > 0 ? width() : 360)};
}

void SupportChipFlow::resizeEvent(QResizeEvent*) {
  place(width(), true);
}

// At width 200, chips 90, 80 and 70 wide and 34 high start at x = 0 and 98, then the third at y =
// 42, for a height of 76.
int SupportChipFlow::place(int width, bool move) const {
  int x = 0;
  int y = 0;
  int rowHeight = 0;
  for (QWidget* chip : chips_) {
    const QSize size = chip->sizeHint();
    // With x > 0, a chip wider than the row stays at the line's start instead of leaving an empty
    // line above it.
    if (x > 0 && x + size.width() > width) {
      x = 0;
      y += rowHeight + kGap;
      rowHeight = 0;
    }
    if (move) chip->setGeometry(QRect(QPoint(x, y), size));
    x += size.width() + kGap;
    rowHeight = std::max(rowHeight, size.height());
  }
  return y + rowHeight;
}

}  // namespace qv
