/*
 * Switches a line edit between hidden and plain text and draws an eye that shows which one holds.
 * The button keeps no flag of its own: the field's echo mode is the state, read by both the click
 * handler and the painting.
 */
#include "features/auth/presentation/widgets/password_visibility_button.h"

#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>

#include "features/auth/presentation/widgets/auth_palette.h"

namespace qv {

PasswordVisibilityButton::PasswordVisibilityButton(QLineEdit* field, QWidget* parent)
    : QAbstractButton(parent), field_(field) {
  setCursor(Qt::PointingHandCursor);
  // A click leaves the keyboard focus in the field, so typing can go on.
  setFocusPolicy(Qt::NoFocus);
  setToolTip(QStringLiteral("Show or hide the password"));
  field_->setEchoMode(QLineEdit::Password);
  connect(this, &QAbstractButton::clicked, this, [this] {
    field_->setEchoMode(isTextHidden() ? QLineEdit::Normal : QLineEdit::Password);
    update();
  });
}

bool PasswordVisibilityButton::isTextHidden() const {
  return field_->echoMode() == QLineEdit::Password;
}

void PasswordVisibilityButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Converted to QRectF first because QRect's integer centre of a 32 px side is 15, not 16.
  const QPointF c = QRectF(rect()).center();
  painter.setPen(QPen(AuthPalette::grey(), 1.6, Qt::SolidLine, Qt::RoundCap));
  QPainterPath eye;
  eye.moveTo(c.x() - 9, c.y());
  // A quadratic curve reaches half way to its control point, so the lids bulge 4 px, not 8.
  eye.quadTo(c.x(), c.y() - 8, c.x() + 9, c.y());
  eye.quadTo(c.x(), c.y() + 8, c.x() - 9, c.y());
  painter.drawPath(eye);
  painter.drawEllipse(c, 2.6, 2.6);
  if (isTextHidden()) painter.drawLine(QPointF(c.x() - 8, c.y() + 7), QPointF(c.x() + 8, c.y() - 7));
}

}  // namespace qv
