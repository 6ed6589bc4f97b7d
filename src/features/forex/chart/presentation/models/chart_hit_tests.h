#pragma once
// What lies under a point of the chart area: a position's entry line (a tap
// closes it) or one of its stop-loss and take-profit lines (a drag moves it).
// Only the vertical distance counts, so a line is hit anywhere across the width.

#include <QPointF>
#include <QSizeF>
#include <optional>
#include <span>

#include "features/forex/chart/domain/chart_view_records.h"
#include "features/forex/data/models/forex_position.h"

namespace qv {

struct ChartHitArea {
  QSizeF size;       // the area at the last build; nothing is hit before the first one
  PriceRange range;  // the visible price range of that size
  int subpanes = 0;  // indicator sub-panes under the price area (0 to 3)

  static constexpr double kReach = 18;
  static constexpr double kHeaderRight = 160;
  static constexpr double kHeaderBottom = 46;

  bool isEmpty() const { return !(size.width() > 0) || !(size.height() > 0); }
  bool isOnHeader(QPointF point) const { return point.x() < kHeaderRight && point.y() < kHeaderBottom; }
  // The y of a price: the painter's mapping, not clamped.
  double yOf(double price) const;

  // The first drawn position whose entry line (its y held inside the main area
  // as the painter holds it) lies within reach of the point.
  std::optional<qsizetype> positionNear(std::span<const ForexPosition> positions, QPointF point) const;
  // The first stop-loss, then take-profit, of the positions in order, within reach.
  std::optional<DraggedLevel<ForexPosition>> levelNear(std::span<const ForexPosition> positions, QPointF point) const;
};

// A price rounded to `digits` decimals, halves away from zero.
double snapPrice(int digits, double price);

}  // namespace qv
