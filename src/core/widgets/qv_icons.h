#pragma once
// The app's small built-in icon set, drawn in any colour and size. Names:
// add, close, check, check_circle, info, warning, error_outline, inbox, search,
// swap_vert, more_horiz, sync, arrow_drop_down, check_circle_filled, add_circle, north_east, candlestick,
// candlestick_outlined, timeline, history, person, person_outline, circle, circle_outlined, functions, tune,
// filter_none, arrow_back, cancel, edit, remove_circle, add_circle_outline, note_add, newspaper, bookmark,
// bookmark_border, broken_image, public, schedule, calendar_today, photo_library,
// refresh, lock, credit_card, phone_transfer, crypto_coin, chevron_right, shield,
// backup, mail, sms, smartphone, notifications, copy, download, lock_outline, account_balance_wallet,
// phonelink_lock, dark_mode, light_mode, support_agent, logout, menu, donut_large, splitscreen, expand_more,
// expand_less, location_on, link, home, location_city, pin_drop, wallet, school, savings, south_west,
// currency_exchange, verified, shield_outline, trending_up, description.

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
