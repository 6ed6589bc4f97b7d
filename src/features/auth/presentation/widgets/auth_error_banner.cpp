/*
 * Draws the inline error box and hands its message to a wrapping label. The box is painted in
 * paintEvent as the widget's own background, and Qt then paints the icon and label children over
 * it. The label is the one place the message is kept, so setMessage and message go straight to it.
 */
#include "features/auth/presentation/widgets/auth_error_banner.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include "core/widgets/qv_icon_view.h"
#include "features/auth/presentation/widgets/auth_label.h"
#include "features/auth/presentation/widgets/auth_palette.h"

namespace qv {

AuthErrorBanner::AuthErrorBanner(const QString& message, QWidget* parent) : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(14, 12, 14, 12);
  row->setSpacing(10);
  // The icon's colour function ignores the theme it receives, so it stays in step with the label.
  // Top alignment keeps the icon beside the first line when the message wraps.
  row->addWidget(new QvIconView(QStringLiteral("error_outline"), 20,
                                [](const GlobalThemeExtensions&) { return AuthPalette::error(); }),
                 0, Qt::AlignTop);
  message_ = new AuthLabel(message, AppFonts::inter(AuthPalette::error(), 500, 13));
  message_->setWordWrap(true);
  row->addWidget(message_, 1);
}

void AuthErrorBanner::setMessage(const QString& message) {
  message_->setText(message);
}
QString AuthErrorBanner::message() const {
  return message_->text();
}

void AuthErrorBanner::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath box;
  // A 1 px pen is centred on its path. Inset by half a pixel, the outline fills the edge pixels;
  // at the bare rectangle, half of it would be cut off.
  box.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
  painter.fillPath(box, AuthPalette::withAlpha(AuthPalette::error(), 0.08));
  painter.setPen(QPen(AuthPalette::withAlpha(AuthPalette::error(), 0.28), 1));
  painter.drawPath(box);
}

}  // namespace qv
