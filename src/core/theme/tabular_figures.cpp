#include "core/theme/tabular_figures.h"

#include <QGlyphRun>
#include <QHash>
#include <QList>
#include <QPainter>
#include <QTextLayout>
#include <array>
#include <limits>

namespace qv {

// A text shaped once: its glyphs placed from the line's top left, where its
// baseline sits, and its advance.
struct TabularFigures::Shaped {
  QList<QGlyphRun> glyphs;
  qreal ascent = 0;
  qreal advance = 0;

  void draw(QPainter& painter, QPointF baselineStart) const {
    for (const QGlyphRun& run : glyphs) painter.drawGlyphRun(baselineStart - QPointF(0, ascent), run);
  }
};

struct TabularFigures::Shapes {
  // Enough for the few texts between the figures of a screen (symbols, units,
  // separators); past it the shapes are dropped and made again.
  static constexpr qsizetype kMostTexts = 512;
  // Each digit is shaped when first drawn: widgets that make an instance per
  // paint pay only for the digits they draw.
  std::array<Shaped, 10> digits;
  unsigned shapedDigits = 0;
  QHash<QString, Shaped> texts;
};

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

// Shaped as QPainter::drawText shapes it: one line, from the left.
TabularFigures::Shaped TabularFigures::shape(const QFont& font, const QFontMetricsF& metrics, const QString& text) {
  Shaped shaped;
  QTextLayout layout(text, font);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  line.setLineWidth(std::numeric_limits<int>::max() / 4);
  line.setPosition(QPointF(0, 0));
  layout.endLayout();
  shaped.glyphs = layout.glyphRuns();
  shaped.ascent = line.ascent();
  shaped.advance = metrics.horizontalAdvance(text);
  return shaped;
}

TabularFigures::TabularFigures(const QFont& font) : font_(font), metrics_(font), shapes_(std::make_shared<Shapes>()) {
  for (char d = '0'; d <= '9'; ++d) digitAdvance_ = qMax(digitAdvance_, metrics_.horizontalAdvance(QChar(d)));
}

const TabularFigures::Shaped& TabularFigures::shaped(QStringView text) const {
  const QString key = text.toString();
  auto it = shapes_->texts.constFind(key);
  if (it != shapes_->texts.cend()) return *it;
  if (shapes_->texts.size() >= Shapes::kMostTexts) shapes_->texts.clear();
  return *shapes_->texts.insert(key, shape(font_, metrics_, key));
}

qreal TabularFigures::width(const QString& text) const {
  qreal total = 0;
  forEachRun(text,
             [&](QStringView run, bool digits) { total += digits ? digitAdvance_ * run.size() : shaped(run).advance; });
  return total;
}

qreal TabularFigures::draw(QPainter& painter, QPointF origin, const QString& text) const {
  painter.setFont(font_);
  qreal x = origin.x();
  forEachRun(text, [&](QStringView run, bool digits) {
    if (!digits) {
      const Shaped& part = shaped(run);
      part.draw(painter, QPointF(x, origin.y()));
      x += part.advance;
      return;
    }
    for (QChar d : run) {
      const int i = d.unicode() - u'0';
      if (!(shapes_->shapedDigits & (1u << i))) {
        shapes_->digits[i] = shape(font_, metrics_, QString(d));
        shapes_->shapedDigits |= 1u << i;
      }
      const Shaped& digit = shapes_->digits[i];
      digit.draw(painter, QPointF(x + (digitAdvance_ - digit.advance) / 2, origin.y()));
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
