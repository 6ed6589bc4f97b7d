#pragma once
// The visible window of the series and its price range: pure functions of the
// candles and the view's spacing, right offset and dragged level.

#include <QSizeF>
#include <optional>
#include <span>
#include <utility>

#include "features/forex/chart/domain/chart_view_records.h"

namespace qv {

struct ChartWindow {
  double spacing = 6.5;                // horizontal pixels per candle
  double rightOffset = 0;              // candles between the window's end and the newest candle
  int digits = 5;                      // price decimals of the symbol
  std::optional<double> draggedPrice;  // price of the level being dragged, if any

  // The candles that fit the width. The window moves by whole candles; the
  // fraction of the offset stays for the next pan update.
  VisibleSlice visibleSlice(const CandleList& candles, double width) const;
  // The same window as [start, end) indexes into a series of `count` candles, without copying.
  std::pair<qsizetype, qsizetype> visibleBounds(qsizetype count, double width) const;
  // How many candles the width holds.
  qsizetype capacity(double width) const;
  // Lowest low and highest high of the visible candles, padded by 10 % of the span
  // (at least 8 pips); a dragged level near the last visible close widens it.
  PriceRange visiblePriceRange(const CandleList& candles, QSizeF size) const;
  PriceRange priceRangeOf(const VisibleSlice& slice) const;
  PriceRange priceRangeOf(std::span<const Candle> visible) const;
  // The prices a dragged level widens the range to: 2.5 times the visible span
  // (at least 10 pips) either side of the last visible close.
  PriceRange levelReachOf(std::span<const Candle> visible) const;

  static constexpr double kMinUsableWidth = 40;
  static constexpr int kMinVisibleCandles = 2;
};

}  // namespace qv
