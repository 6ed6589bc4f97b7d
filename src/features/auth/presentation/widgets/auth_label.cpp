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

AuthLabel::LayoutInputs AuthLabel::layoutInputs() const {
  return {text(), font(), contentsMargins(), margin(), indent(), textFormat()};
}

int AuthLabel::heightForWidth(int width) const {
  if (!wordWrap()) return QLabel::heightForWidth(width);
  LayoutInputs inputs = layoutInputs();
  if (!(inputs == heightsFor_)) {
    heightsFor_ = std::move(inputs);
    heights_.clear();
  }
  for (const auto& [w, h] : heights_) {
    if (w == width) return h;
  }
  const int height = QLabel::heightForWidth(width);
  constexpr std::size_t kKept = 8;
  if (heights_.size() == kKept) heights_.erase(heights_.begin());
  heights_.emplace_back(width, height);
  return height;
}

void AuthLabel::changeEvent(QEvent* event) {
  // A new style or font database may measure the same text differently.
  heights_.clear();
  QLabel::changeEvent(event);
}

}  // namespace qv
