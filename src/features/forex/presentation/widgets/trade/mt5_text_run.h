#pragma once
// One stretch of painted text in the terminal's rows (text, colour, size, weight)
// and the single-line layout the rows share: runs on one baseline with tabular
// figures, the left ones cut with "…" when the line is short of room.

#include <QColor>
#include <QList>
#include <QString>

class QPainter;

namespace qv {

class TabularFigures;

struct Mt5TextRun {
  QString text;
  QColor color;
  double size = 13.5;
  int weight = 400;

  bool operator==(const Mt5TextRun&) const = default;

  // The measures of this run's font, kept for the run of the program.
  const TabularFigures& figures() const;
  qreal width() const;
};

// Height of one line holding runs of these sizes, and where its baseline sits.
struct Mt5LineBox {
  qreal height = 0;
  qreal baseline = 0;
};
Mt5LineBox mt5LineBox(const QList<Mt5TextRun>& runs);

// Draws `left` from x = `left0` and `right` ending at x = `right1`, all on the
// baseline of the line whose top is `top`; `left` stops 8 px before `right`
// begins, cut with "…". Returns the line's height.
qreal drawMt5Line(QPainter& painter, qreal top, qreal left0, qreal right1, const QList<Mt5TextRun>& left,
                  const QList<Mt5TextRun>& right = {});

}  // namespace qv
