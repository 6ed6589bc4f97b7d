/*
 * Keeps a label's font and colour in step with the theme by running its style function at
 * construction, on each theme change, after a new parent and when the function is replaced. An
 * elided label skips QLabel's painting and draws its own shortened line.
 */
#include "core/widgets/themed_label.h"

#include <QEvent>
#include <QPainter>

#include "core/theme/app_theme_host.h"

namespace qv {

ThemedLabel::ThemedLabel(const QString& text, StyleFn style, QWidget* parent)
    : QLabel(parent), style_(std::move(style)) {
  // Set before the text, so that markup in a message shows as typed.
  setTextFormat(Qt::PlainText);
  setText(text);
  connect(&AppThemeHost::instance(), &AppThemeHost::themeChanged, this, &ThemedLabel::refreshStyle);
  refreshStyle();
}

void ThemedLabel::setStyleFn(StyleFn style) {
  style_ = std::move(style);
  refreshStyle();
}

TextStyle ThemedLabel::textStyle() const {
  // The function must not be empty: calling an empty std::function throws.
  return style_(GlobalThemeExtensions(this));
}

void ThemedLabel::setElided(bool elided) {
  elided_ = elided;
  // Turning eliding off again does not bring word wrap back.
  if (elided) setWordWrap(false);
  updateGeometry();
  update();
}

void ThemedLabel::refreshStyle() {
  const TextStyle s = textStyle();
  QFont f = s.font();
  if (f != font()) setFont(f);
  QPalette p = palette();
  if (p.color(QPalette::WindowText) != s.color) {
    p.setColor(QPalette::WindowText, s.color);
    p.setColor(QPalette::Text, s.color);
    setPalette(p);
  }
}

void ThemedLabel::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  // Moved under another themed subtree.
  if (event->type() == QEvent::ParentChange) refreshStyle();
}

QSize ThemedLabel::minimumSizeHint() const {
  if (!elided_) return QLabel::minimumSizeHint();
  // A plain QLabel asks for the width of its whole line, which would keep a layout from ever
  // making it narrow enough to cut.
  return QSize(fontMetrics().horizontalAdvance(QStringLiteral("…")), QLabel::minimumSizeHint().height());
}

void ThemedLabel::paintEvent(QPaintEvent* event) {
  if (!elided_) {
    QLabel::paintEvent(event);
    return;
  }
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::WindowText));
  const QRect r = contentsRect();
  painter.drawText(r, static_cast<int>(alignment()), fontMetrics().elidedText(text(), Qt::ElideRight, r.width()));
}

}  // namespace qv
