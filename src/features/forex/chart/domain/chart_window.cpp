/*
 * Turns the series and the view's pan and zoom into index bounds, and those into a copied slice or
 * a padded price range. The capacity sets how long the window is, the right offset where it ends.
 * The span overload of the price range does the work; the other overloads only prepare its input.
 */
#include "features/forex/chart/domain/chart_window.h"

#include <algorithm>
#include <cmath>

#include "features/forex/chart/domain/chart_geometry.h"

namespace qv {

qsizetype ChartWindow::capacity(double width) const {
  const double usable = std::max(width - ChartGeometry::kPriceAxisWidth, kMinUsableWidth);
  // Rounds up so that a partly visible candle counts: 652 usable pixels at a spacing of 6.5 give
  // 101 candles.
  return std::max<qsizetype>(qsizetype(std::ceil(usable / spacing)), kMinVisibleCandles);
}

std::pair<qsizetype, qsizetype> ChartWindow::visibleBounds(qsizetype count, double width) const {
  if (count == 0) return {0, 0};
  const qsizetype k = capacity(width);
  // At least one candle stays in view however far the pan goes: with 300 candles, an offset of 2.7
  // ends the window at 298 and one of 500 ends it at 1.
  const auto end = std::clamp<qsizetype>(count - qsizetype(std::floor(rightOffset)), 1, count);
  const qsizetype start = std::max<qsizetype>(end - k, 0);
  return {start, end};
}

VisibleSlice ChartWindow::visibleSlice(const CandleList& candles, double width) const {
  if (candles.isEmpty()) return {};
  const auto [start, end] = visibleBounds(candles.size(), width);
  return {candles.mid(start, end - start), start, end};
}

PriceRange ChartWindow::visiblePriceRange(const CandleList& candles, QSizeF size) const {
  return priceRangeOf(visibleSlice(candles, size.width()));
}

PriceRange ChartWindow::priceRangeOf(const VisibleSlice& slice) const {
  return priceRangeOf(std::span<const Candle>(slice.candles.constData(), size_t(slice.candles.size())));
}

namespace {

// Reads the first candle unconditionally, so both callers return early on an empty span.
PriceRange lowAndHigh(std::span<const Candle> visible) {
  PriceRange r{visible.front().low, visible.front().high};
  for (const auto& c : visible) {
    r.low = std::min(r.low, c.low);
    r.high = std::max(r.high, c.high);
  }
  return r;
}

}  // namespace

PriceRange ChartWindow::levelReachOf(std::span<const Candle> visible) const {
  if (visible.empty()) return {0, 1};
  const PriceRange r = lowAndHigh(visible);
  const double reach = 2.5 * std::max(r.high - r.low, 10 * std::pow(10.0, -digits));
  const double lastClose = visible.back().close;
  return {lastClose - reach, lastClose + reach};
}

PriceRange ChartWindow::priceRangeOf(std::span<const Candle> visible) const {
  if (visible.empty()) return {0, 1};
  auto [lo, hi] = lowAndHigh(visible);
  const double pip = std::pow(10.0, -digits);
  if (draggedPrice) {
    const PriceRange reach = levelReachOf(visible);
    // A level outside the reach is ignored, since stretching the range to it would flatten the
    // candles.
    if (*draggedPrice >= reach.low && *draggedPrice <= reach.high) {
      lo = std::min(lo, *draggedPrice);
      hi = std::max(hi, *draggedPrice);
    }
  }
  // The minimum keeps a flat span from giving a range of zero height; with 5 digits it is 0.00008.
  const double pad = std::max((hi - lo) * 0.1, 8 * pip);
  return {lo - pad, hi + pad};
}

}  // namespace qv
