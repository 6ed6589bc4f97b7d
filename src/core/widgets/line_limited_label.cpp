/*
 * Breaks a text into a bounded number of lines and keeps a label showing them. Painting, the line
 * count and the height all come from limitedLines, run on the full text rather than the text on
 * display, so nothing cut at a narrow width is lost when the label widens. New text, a resize and
 * a font change each lead to relayout.
 */
#include "core/widgets/line_limited_label.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QTextLayout>
#include <cmath>

namespace qv {

QStringList limitedLines(const QString& text, const QFont& font, qreal width, int maxLines) {
  QStringList lines;
  if (text.isEmpty() || width <= 0 || maxLines <= 0) return lines;
  QTextLayout layout(text, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(width);
    const int start = line.textStart();
    // On the last allowed line with text still left over, the whole remainder is elided into this
    // one line. With maxLines 2 that is the second line, and it gets no ellipsis when the text
    // ends exactly there.
    if (lines.size() == maxLines - 1 && start + line.textLength() < text.size()) {
      lines.append(QFontMetricsF(font).elidedText(text.mid(start).simplified(), Qt::ElideRight, width));
      break;
    }
    lines.append(text.mid(start, line.textLength()).trimmed());
  }
  layout.endLayout();
  return lines;
}

LineLimitedLabel::LineLimitedLabel(int maxLines, StyleFn style, QWidget* parent)
    : ThemedLabel({}, std::move(style), parent), maxLines_(maxLines) {
  // The line breaks are already in the text that relayout sets, so the label must not wrap again.
  setWordWrap(false);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void LineLimitedLabel::setFullText(const QString& text) {
  // Line breaks inside the text count as spaces: the limit is on shown lines.
  fullText_ = text.simplified();
  relayout();
  updateGeometry();
}

int LineLimitedLabel::shownLines() const {
  return static_cast<int>(limitedLines(fullText_, font(), contentsRect().width(), maxLines_).size());
}

int LineLimitedLabel::heightForWidth(int width) const {
  const qsizetype lines = limitedLines(fullText_, font(), width, maxLines_).size();
  return static_cast<int>(std::ceil(lines * QFontMetricsF(font()).lineSpacing()));
}

QSize LineLimitedLabel::sizeHint() const {
  // At zero width no line fits and the height would be 0, so 240 stands in.
  const int width = this->width() > 0 ? this->width() : 240;
  return {width, heightForWidth(width)};
}

QSize LineLimitedLabel::minimumSizeHint() const {
  return {QFontMetrics(font()).horizontalAdvance(QStringLiteral("…")), 0};
}

void LineLimitedLabel::resizeEvent(QResizeEvent* event) {
  ThemedLabel::resizeEvent(event);
  relayout();
}

void LineLimitedLabel::changeEvent(QEvent* event) {
  ThemedLabel::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    relayout();
    updateGeometry();
  }
}

void LineLimitedLabel::relayout() {
  const QString shown = limitedLines(fullText_, font(), contentsRect().width(), maxLines_).join(u'\n');
  if (shown != text()) setText(shown);
}

}  // namespace qv
