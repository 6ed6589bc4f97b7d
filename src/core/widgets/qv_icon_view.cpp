/*
 * Draws one named icon in a fixed square, leaving the drawing to QvIcons::paint().
 */
#include "core/widgets/qv_icon_view.h"

#include <QPainter>

#include "core/theme/global_theme_extensions.h"
#include "core/widgets/qv_icons.h"

namespace qv {

QvIconView::QvIconView(const QString& name, int size, ColorFn color, QWidget* parent)
    : QWidget(parent), name_(name), size_(size), color_(std::move(color)) {
  setFixedSize(size, size);
}

// Calls color_ anew for each paint; an empty function would throw std::bad_function_call here.
QColor QvIconView::color() const {
  return color_(GlobalThemeExtensions(this));
}

void QvIconView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QvIcons::paint(p, QRectF(rect()), name_, color());
}

}  // namespace qv
