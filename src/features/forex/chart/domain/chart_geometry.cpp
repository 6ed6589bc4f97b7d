/*
 * Maps prices and candle indexes to pixels and back, and spreads label boxes so they do not
 * overlap. The vertical mappings all rest on mainBottom, which shrinks as sub-panes take their
 * share, so a price and its y agree only for the same size, sub-pane count and range. Horizontal
 * positions are counted back from the plot's right edge.
 */
#include "features/forex/chart/domain/chart_geometry.h"

#include <algorithm>
#include <numeric>

namespace qv {

double ChartGeometry::subpaneShare() const {
  if (subpanes_ <= 0) return 0;
  return std::clamp(0.19 * subpanes_, 0.18, 0.48);
}

double ChartGeometry::mainBottom() const {
  return plotBottom() * (1 - subpaneShare());
}

double ChartGeometry::priceToY(double price, const PriceRange& range) const {
  // The tiny minimum keeps a flat range, where high equals low, from dividing by zero.
  return kTopInset + (range.high - price) / std::max(range.high - range.low, 1e-9) * (mainBottom() - kTopInset);
}

double ChartGeometry::yToPrice(double y, const PriceRange& range) const {
  const double share = std::clamp((y - kTopInset) / std::max(mainBottom() - kTopInset, 1.0), 0.0, 1.0);
  return range.high - share * (range.high - range.low);
}

double ChartGeometry::yToPriceBeyond(double y, const PriceRange& range) const {
  return range.high - (y - kTopInset) / std::max(mainBottom() - kTopInset, 1.0) * (range.high - range.low);
}

double ChartGeometry::clampToLevelLines(double y) const {
  // The outer max lets the top edge win when the area is so low that the band's bottom lies above
  // its top.
  return std::max(kLevelLineTop, std::min(y, levelLineBottom()));
}

PriceRange ChartGeometry::stretchedToDraw(double price, const PriceRange& range) const {
  const double height = mainBottom() - kTopInset;
  const double bottom = levelLineBottom();
  const PriceRange widened{std::min(range.low, price), std::max(range.high, price)};
  // Without a real band or a real range there is nothing to scale against, so only the widening
  // applies.
  if (!(bottom > kLevelLineTop) || !(range.high > range.low)) return widened;
  const double y = priceToY(price, range);
  if (y > bottom) {
    // Keep the high; the low goes down until the price lies at the band's bottom.
    return {range.high - (range.high - price) * height / (bottom - kTopInset), range.high};
  }
  if (y < kLevelLineTop) {
    // Keep the low; the high goes up until the price lies at the band's top.
    const double share = (kLevelLineTop - kTopInset) / height;
    // Solves price = high - share * (high - low) for the high. With a height of 300 the share is
    // 10/300, so range 1 to 2 and price 2 give a high of about 2.0345.
    return {range.low, (price - share * range.low) / (1 - share)};
  }
  return widened;
}

std::vector<double> ChartGeometry::stackApart(std::span<const double> wishedTops, std::span<const double> heights,
                                              double gap, double lo, double hi) {
  const size_t n = wishedTops.size();
  std::vector<double> tops(wishedTops.begin(), wishedTops.end());
  std::vector<size_t> order(n);
  std::iota(order.begin(), order.end(), size_t(0));
  // Stable, so boxes with equal wishes stack in the order given.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return wishedTops[a] < wishedTops[b]; });
  // Downwards: each box starts below the one above it.
  double floor = lo;
  for (const size_t i : order) {
    tops[i] = std::max(tops[i], floor);
    floor = tops[i] + heights[i] + gap;
  }
  // Upwards: what ran past the bottom pushes the ones above it up, never above lo.
  double ceiling = hi;
  // Wishes 10 and 15, heights 20, gap 2, lo 0, hi 50: the first pass gives 10 and 32, this one 30
  // and then 8. When the room is too small, lo wins and boxes may overlap.
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    const size_t i = *it;
    tops[i] = std::max(lo, std::min(tops[i], ceiling - heights[i]));
    ceiling = tops[i] - gap;
  }
  return tops;
}

double ChartGeometry::xOrigin(qsizetype visibleCount, double spacing) const {
  // The extra six slots stay empty to the right of the newest candle.
  return plotRight() - double(visibleCount + 6) * spacing;
}

double ChartGeometry::itemX(qsizetype index, qsizetype visibleCount, double spacing) const {
  return xOrigin(visibleCount, spacing) + (double(index) + 0.5) * spacing;
}

}  // namespace qv
