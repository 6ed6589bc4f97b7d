/*
 * Paints a one-pixel divider, horizontal or vertical, that is fixed across its thickness and
 * expands along its length.
 */
#include "core/widgets/hairline_divider.h"

#include <QPainter>

#include "core/theme/global_theme_extensions.h"

namespace qv {

HairlineDivider::HairlineDivider(HairlineLook look, QWidget* parent) : QWidget(parent), look_(look) {
  if (look_.orientation == Qt::Horizontal) {
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  } else {
    setFixedWidth(1);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
  }
}

void HairlineDivider::paintEvent(QPaintEvent*) {
  QColor line = GlobalThemeExtensions(this).dividerColor();
  // Scales the theme colour's own alpha instead of replacing it: an alpha of 0.5 with an opacity
  // of 0.5 paints at 0.25.
  if (look_.opacity != 1.0) line.setAlphaF(line.alphaF() * look_.opacity);
  QPainter p(this);
  if (look_.strokeWidth <= 0) {
    // The indent applies to horizontal lines only; a vertical one fills its full height.
    p.fillRect(look_.orientation == Qt::Horizontal ? rect().adjusted(look_.indent, 0, 0, 0) : rect(), line);
    return;
  }
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(line, look_.strokeWidth));
  if (look_.orientation == Qt::Horizontal) {
    // 0.5 is the middle of the single pixel row, so a thin stroke stays wholly inside the widget.
    p.drawLine(QPointF(look_.indent, 0.5), QPointF(width(), 0.5));
  } else {
    p.drawLine(QPointF(0.5, 0), QPointF(0.5, height()));
  }
}

}  // namespace qv
