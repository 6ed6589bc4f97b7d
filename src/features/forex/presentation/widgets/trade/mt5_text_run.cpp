/*
 * Measures and paints single lines of styled text. A run's size and weight lead to a shared table
 * of font measures, which gives both its width and the ascent and descent that set the line's box.
 * Drawing fixes the right-hand runs first, because their total width decides how much room the
 * left-hand runs have.
 */
#include "features/forex/presentation/widgets/trade/mt5_text_run.h"

#include <QPainter>
#include <map>
#include <utility>

#include "core/theme/app_fonts.h"
#include "core/theme/tabular_figures.h"

namespace qv {

namespace {

constexpr qreal kGap = 8;

qreal widthOf(const QList<Mt5TextRun>& runs) {
  qreal w = 0;
  for (const Mt5TextRun& run : runs) w += run.width();
  return w;
}

}  // namespace

const TabularFigures& Mt5TextRun::figures() const {
  // Rows repaint on every tick: measure each size and weight once. Never freed,
  // so no font outlives the application's font system at exit.
  static auto& cache = *new std::map<std::pair<int, int>, TabularFigures>();
  // Sizes are keyed in hundredths, so 13.5 at weight 400 becomes (1350, 400). Map entries stay put
  // when others are added, so returned references remain valid.
  const std::pair<int, int> key(qRound(size * 100), weight);
  auto it = cache.find(key);
  if (it == cache.end()) it = cache.emplace(key, TabularFigures(AppFonts::inter({}, weight, size).font())).first;
  return it->second;
}

qreal Mt5TextRun::width() const {
  return text.isEmpty() ? 0 : figures().width(text);
}

Mt5LineBox mt5LineBox(const QList<Mt5TextRun>& runs) {
  qreal ascent = 0;
  qreal descent = 0;
  for (const Mt5TextRun& run : runs) {
    const TabularFigures& f = run.figures();
    // The two maxima may come from different runs; no runs gives a box of zero height.
    ascent = qMax(ascent, f.metrics().ascent());
    descent = qMax(descent, f.metrics().descent());
  }
  return {ascent + descent, ascent};
}

qreal drawMt5Line(QPainter& painter, qreal top, qreal left0, qreal right1, const QList<Mt5TextRun>& left,
                  const QList<Mt5TextRun>& right) {
  QList<Mt5TextRun> all = left;
  all += right;
  const Mt5LineBox box = mt5LineBox(all);
  const qreal baseline = top + box.baseline;

  // With right1 = 300 and right runs 50 wide, they start at 250 and the left runs must end by 242.
  qreal x = right1 - widthOf(right);
  const qreal leftLimit = right.isEmpty() ? right1 : x - kGap;
  for (const Mt5TextRun& run : right) {
    painter.setPen(run.color);
    x += run.figures().draw(painter, QPointF(x, baseline), run.text);
  }

  x = left0;
  for (const Mt5TextRun& run : left) {
    const TabularFigures& f = run.figures();
    const qreal room = leftLimit - x;
    const QString text = f.width(run.text) <= room ? run.text : f.elided(run.text, room);
    painter.setPen(run.color);
    x += f.draw(painter, QPointF(x, baseline), text);
    // A cut run ends the line: later left runs are dropped, so nothing follows the "…".
    if (text != run.text) break;
  }
  return box.height;
}

}  // namespace qv
