#pragma once
// The app's small built-in icon set, drawn in any colour and size. Names:
// add, close, check, check_circle, info, warning, error_outline, inbox, search,
// swap_vert, more_horiz, candlestick, candlestick_outlined, timeline, history, person,
// person_outline, circle, circle_outlined, arrow_back, chevron_right, shield, lock,
// backup, mail, sms, smartphone, notifications, copy, download.

#include <QColor>
#include <QIcon>
#include <QPixmap>

class QPainter;

namespace qv {

class QvIcons {
 public:
  static bool has(const QString& name);
  // Unknown names draw the outlined circle.
  static void paint(QPainter& painter, const QRectF& box, const QString& name, const QColor& color);
  static QPixmap pixmap(const QString& name, const QColor& color, int size, qreal devicePixelRatio = 1.0);
  static QIcon icon(const QString& name, const QColor& color, int size = 24);
};

}  // namespace qv
