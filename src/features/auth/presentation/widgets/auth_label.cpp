#include "features/auth/presentation/widgets/auth_label.h"

namespace qv {

AuthLabel::AuthLabel(const QString& text, const TextStyle& style, QWidget* parent) : QLabel(text, parent) {
  setTextFormat(Qt::PlainText);
  setTextStyle(style);
}

void AuthLabel::setTextStyle(const TextStyle& style) {
  style_ = style;
  setFont(style.font());
  // The colour goes through the palette: no style sheet of the app styles labels,
  // and a sheet of the label's own would be parsed and matched for it alone every
  // time a screen is built. A label draws no background of its own.
  QPalette colours = palette();
  colours.setColor(QPalette::WindowText, style.color);
  setPalette(colours);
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
