#pragma once
// The layout of the chart area, shared by the painter (drawing) and the view (hit
// tests, dragging a level, choosing the visible window). Logical pixels from the
// area's top-left corner.

#include <QSizeF>
#include <span>
#include <vector>

#include "features/forex/chart/domain/chart_view_records.h"

namespace qv {

class ChartGeometry {
 public:
  static constexpr double kPriceAxisWidth = 62;
  static constexpr double kTopInset = 16;
  static constexpr double kTimeAxisHeight = 26;
  static constexpr int kMaxSubpanes = 3;
  // The indicator chip row lies over the plot under the header line.
  static constexpr double kChipRowTop = 36;
  static constexpr double kChipRowHeight = 24;
  // Trade-level labels stay below the header and the chip row.
  static constexpr double kLevelLabelTop = kChipRowTop + kChipRowHeight + 4;
  // Trade lines are drawn from this y down to 12 px above the main bottom, pinned
  // there when their price lies beyond.
  static constexpr double kLevelLineTop = 26;
  static constexpr double kLevelLineBottomInset = 12;

  // Tops for boxes of `heights` that wish to sit at `wishedTops`, moved apart so
  // that none overlaps another (at least `gap` between them) and kept inside
  // [lo, hi] where the room allows; each stays as near its wish as it can. In the
  // order given.
  static std::vector<double> stackApart(std::span<const double> wishedTops, std::span<const double> heights, double gap,
                                        double lo, double hi);

  // `subpanes`: indicator sub-panes shown under the price area (0 to 3).
  ChartGeometry(QSizeF size, int subpanes) : size_(size), subpanes_(subpanes) {}

  double plotRight() const { return size_.width() - kPriceAxisWidth; }
  double plotBottom() const { return size_.height() - kTimeAxisHeight; }
  // Bottom of the candle area; the sub-panes take 19 %, 38 % or 48 % of the plot height.
  double mainBottom() const;
  // Sub-pane share of the plot height (0 without sub-panes).
  double subpaneShare() const;

  // Drawing: not clamped, so prices outside the range lie outside the main area.
  double priceToY(double price, const PriceRange& range) const;
  // Dragging: above the top inset gives the high, below the main bottom the low.
  double yToPrice(double y, const PriceRange& range) const;
  // The same mapping carried on past the main area's edges.
  double yToPriceBeyond(double y, const PriceRange& range) const;

  double levelLineBottom() const { return mainBottom() - kLevelLineBottomInset; }
  // `y` held within the trade lines' band.
  double clampToLevelLines(double y) const;
  // The range, stretched on the side where a trade line at `price` would be
  // pinned, so that the line is drawn at that edge of the band at its own price;
  // otherwise the range, widened to the price if rounding took it just outside.
  PriceRange stretchedToDraw(double price, const PriceRange& range) const;

  // Left edge of the first visible slot; the newest candle's centre lies 6.5
  // spacings left of the plot right.
  double xOrigin(qsizetype visibleCount, double spacing) const;
  // Centre of visible item i (a candle, or value i of a cut indicator plot).
  double itemX(qsizetype index, qsizetype visibleCount, double spacing) const;

 private:
  QSizeF size_;
  int subpanes_;
};

}  // namespace qv
