#pragma once
// Small values the chart view hands to its painter on every rebuild.

#include "features/forex/chart/domain/candle.h"

namespace qv {

// Prices at the main area's bottom (`low`) and at its top inset (`high`).
struct PriceRange {
  double low = 0;
  double high = 1;
  bool operator==(const PriceRange&) const = default;
};

// The visible candles (oldest first) and their place in the whole series, `end`
// exclusive; the empty slice is (empty, 0, 0).
struct VisibleSlice {
  CandleList candles;
  qsizetype start = 0;
  qsizetype end = 0;
  bool isEmpty() const { return candles.isEmpty(); }
  bool operator==(const VisibleSlice&) const = default;
};

enum class LevelKind { stopLoss, takeProfit };

// The stop-loss or take-profit line being dragged. Generic in the position record
// so the chart's data side does not depend on the forex records; the chart widget
// uses DraggedLevel<ForexPosition>.
template <class Position>
struct DraggedLevel {
  Position position;
  LevelKind kind = LevelKind::stopLoss;
  double price = 0;

  DraggedLevel copyWith(double newPrice) const { return {position, kind, newPrice}; }
};

}  // namespace qv
