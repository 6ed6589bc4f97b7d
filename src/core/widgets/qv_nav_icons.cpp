/*
 * Shows a navigation tab's icon from its id, colour and selected state. The widget keeps these as
 * fields and reads them at each paint: ids that Mt5NavIconPainter handles are painted by it, the
 * others get a name from the lookup and are drawn by QvIcons.
 */
#include "core/widgets/qv_nav_icons.h"

#include <QPainter>

#include "core/widgets/qv_icons.h"

namespace qv {

// Selection changes the name for chart, profile and unknown ids; quotes, trade and history keep
// one name, so there only the colour can show it.
QString QvNavIcons::of(const QString& id, bool selected) {
  if (id == QLatin1String("quotes")) return QStringLiteral("swap_vert");
  if (id == QLatin1String("chart"))
    return selected ? QStringLiteral("candlestick") : QStringLiteral("candlestick_outlined");
  if (id == QLatin1String("trade")) return QStringLiteral("timeline");
  if (id == QLatin1String("history")) return QStringLiteral("history");
  if (id == QLatin1String("profile")) return selected ? QStringLiteral("person") : QStringLiteral("person_outline");
  return selected ? QStringLiteral("circle") : QStringLiteral("circle_outlined");
}

// The parent owns the new widget; with a null parent the caller must delete it.
QvNavIconGraphic* QvNavIcons::graphic(const QString& id, const QColor& color, bool selected, int size,
                                      QWidget* parent) {
  return new QvNavIconGraphic(id, color, selected, size, parent);
}

QvNavIconGraphic::QvNavIconGraphic(const QString& id, const QColor& color, bool selected, int size, QWidget* parent)
    : QWidget(parent), id_(id), color_(color), selected_(selected), size_(size) {
  setFixedSize(size, size);
}

QString QvNavIconGraphic::standardIconName() const {
  return QvNavIcons::of(id_, selected_);
}

void QvNavIconGraphic::setState(const QColor& color, bool selected) {
  // Built before the fields are overwritten, so the old look can still be compared with the new
  // one.
  const Mt5NavIconPainter before(id_, color_, selected_);
  const Mt5NavIconPainter after(id_, color, selected);
  color_ = color;
  selected_ = selected;
  if (after.shouldRepaint(before)) update();
}

void QvNavIconGraphic::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  if (isPainted()) {
    Mt5NavIconPainter(id_, color_, selected_).paint(p, QSizeF(size_, size_));
  } else {
    QvIcons::paint(p, QRectF(0, 0, size_, size_), standardIconName(), color_);
  }
}

}  // namespace qv
