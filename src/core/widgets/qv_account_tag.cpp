/*
 * Paints a small rounded tag whose word and colour both follow the flag given at construction.
 */
#include "core/widgets/qv_account_tag.h"

#include <QPainter>
#include <QPainterPath>

#include "core/theme/global_theme_extensions.h"

namespace qv {

QvAccountTag::QvAccountTag(bool live, QWidget* parent) : QWidget(parent), live_(live) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setAccessibleName(text());
}

QColor QvAccountTag::color() const {
  GlobalThemeExtensions t(this);
  return live_ ? t.priceUpColor() : t.warningColor();
}

QFont QvAccountTag::tagFont() const {
  return AppFonts::inter(Qt::black, 800, 10, 0.8).font();
}

QSize QvAccountTag::sizeHint() const {
  const QFontMetrics fm(tagFont());
  // Measures the same font and text that paintEvent() draws, leaving 8 pixels at each side and 3
  // above and below.
  return QSize(fm.horizontalAdvance(text()) + 16, fm.height() + 6);
}

void QvAccountTag::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor c = color();
  QColor tint = c;
  // Only the copy is made translucent; the text is drawn in c itself.
  tint.setAlphaF(0.14f);
  QPainterPath path;
  path.addRoundedRect(QRectF(rect()), 6, 6);
  p.fillPath(path, tint);
  p.setFont(tagFont());
  p.setPen(c);
  p.drawText(rect(), Qt::AlignCenter, text());
}

}  // namespace qv
