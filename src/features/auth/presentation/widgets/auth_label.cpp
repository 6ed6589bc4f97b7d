#include "features/auth/presentation/widgets/auth_label.h"

namespace qv {

AuthLabel::AuthLabel(const QString& text, const TextStyle& style, QWidget* parent) : QLabel(text, parent) {
  setTextFormat(Qt::PlainText);
  setTextStyle(style);
}

void AuthLabel::setTextStyle(const TextStyle& style) {
  style_ = style;
  setFont(style.font());
  setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(style.color.name(QColor::HexArgb)));
}

}  // namespace qv
