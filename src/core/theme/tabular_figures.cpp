#include "core/theme/tabular_figures.h"

#include <QPainter>

namespace qv {

namespace {

bool isDigit(QChar c) {
  return c >= u'0' && c <= u'9';
}

// Calls `run(text, isDigits)` for each stretch of digits and of other characters.
template <class Fn>
void forEachRun(const QString& text, Fn run) {
  qsizetype start = 0;
  while (start < text.size()) {
    const bool digits = isDigit(text.at(start));
    qsizetype end = start + 1;
    while (end < text.size() && isDigit(text.at(end)) == digits) ++end;
    run(QStringView(text).mid(start, end - start), digits);
    start = end;
  }
}

}  // namespace

TabularFigures::TabularFigures(const QFont& font) : font_(font), metrics_(font) {
  for (char d = '0'; d <= '9'; ++d) digitAdvance_ = qMax(digitAdvance_, metrics_.horizontalAdvance(QChar(d)));
}

qreal TabularFigures::width(const QString& text) const {
  qreal total = 0;
  forEachRun(text, [&](QStringView run, bool digits) {
    total += digits ? digitAdvance_ * run.size() : metrics_.horizontalAdvance(run.toString());
  });
  return total;
}

qreal TabularFigures::draw(QPainter& painter, QPointF origin, const QString& text) const {
  painter.setFont(font_);
  qreal x = origin.x();
  forEachRun(text, [&](QStringView run, bool digits) {
    if (!digits) {
      const QString part = run.toString();
      painter.drawText(QPointF(x, origin.y()), part);
      x += metrics_.horizontalAdvance(part);
      return;
    }
    for (QChar d : run) {
      const qreal own = metrics_.horizontalAdvance(d);
      painter.drawText(QPointF(x + (digitAdvance_ - own) / 2, origin.y()), QString(d));
      x += digitAdvance_;
    }
  });
  return x - origin.x();
}

QString TabularFigures::elided(const QString& text, qreal maxWidth) const {
  if (width(text) <= maxWidth) return text;
  static const QString ellipsis = QStringLiteral("\u2026");
  QString cut = text;
  while (!cut.isEmpty() && width(cut + ellipsis) > maxWidth) cut.chop(1);
  return cut.isEmpty() && width(ellipsis) > maxWidth ? QString() : cut + ellipsis;
}

}  // namespace qv
