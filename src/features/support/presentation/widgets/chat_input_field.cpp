#include "features/support/presentation/widgets/chat_input_field.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVariantAnimation>

#include "core/theme/global_theme_extensions.h"
#include "features/support/presentation/widgets/chat_text_box.h"
#include "features/support/presentation/widgets/support_icons.h"

namespace qv {

ChatSendButton::ChatSendButton(QWidget* parent) : QAbstractButton(parent) {
  setFixedSize(48, 48);
  setCursor(Qt::PointingHandCursor);
  setAccessibleName(QStringLiteral("Send"));
}

void ChatSendButton::setScale(double scale) {
  scale_ = scale;
  update();
}

void ChatSendButton::paintEvent(QPaintEvent*) {
  const GlobalThemeExtensions t(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double side = 48 * scale_;
  const QRectF circle((width() - side) / 2, (height() - side) / 2, side, side);
  p.setPen(Qt::NoPen);
  p.setBrush(isEnabled() ? t.colors().primary : t.borderColor());
  p.drawEllipse(circle);
  const double glyph = 20 * scale_;
  paintSupportIcon(p, QRectF(circle.center() - QPointF(glyph / 2 - 1, glyph / 2), QSizeF(glyph, glyph)),
                   QStringLiteral("send"), isEnabled() ? QColor(Qt::white) : t.textTertiary());
}

ChatInputField::ChatInputField(std::function<void()> onSend, QWidget* parent)
    : QWidget(parent), onSend_(std::move(onSend)) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(16, 10, 16, 12);
  row->setSpacing(10);
  box_ = new ChatTextBox(QStringLiteral("Type your message..."), true, this);
  box_->setObjectName(QStringLiteral("live_chat_input"));
  row->addWidget(box_, 1, Qt::AlignVCenter);
  send_ = new ChatSendButton(this);
  send_->setObjectName(QStringLiteral("live_chat_send"));
  send_->setEnabled(false);
  row->addWidget(send_, 0, Qt::AlignBottom);

  scale_ = new QVariantAnimation(this);
  scale_->setDuration(200);
  scale_->setStartValue(kIdleScale);
  scale_->setEndValue(1.0);
  scale_->setEasingCurve(QEasingCurve::OutBack);
  connect(scale_, &QVariantAnimation::valueChanged, send_,
          [this](const QVariant& value) { send_->setScale(value.toDouble()); });

  connect(box_, &ChatTextBox::textChanged, this, &ChatInputField::onTextChanged);
  connect(box_, &ChatTextBox::submitted, this, &ChatInputField::submit);
  connect(send_, &QAbstractButton::clicked, this, &ChatInputField::submit);
}

void ChatInputField::onTextChanged() {
  const bool hasText = !box_->text().trimmed().isEmpty();
  if (hasText == hasText_) return;
  hasText_ = hasText;
  send_->setEnabled(hasText);
  // Towards full size when text appears, back when it goes.
  scale_->setDirection(hasText ? QAbstractAnimation::Forward : QAbstractAnimation::Backward);
  if (scale_->state() != QAbstractAnimation::Running) scale_->start();
}

void ChatInputField::submit() {
  if (hasText_ && onSend_) onSend_();
}

void ChatInputField::paintEvent(QPaintEvent*) {
  const GlobalThemeExtensions t(this);
  QPainter p(this);
  p.fillRect(rect(), t.cardBackground());
  p.fillRect(QRect(0, 0, width(), 1), t.borderColor());
}

}  // namespace qv
