#pragma once

#include <QtGlobal>
#include <span>

namespace qv {

// The candles as one contiguous array per field, oldest first, all of the same
// length: the form the indicator kernels read. A caller that already keeps its
// candles this way hands them over without the per-recompute extraction.
struct ChartCandleColumns {
  std::span<const qint64> time;
  std::span<const double> open;
  std::span<const double> high;
  std::span<const double> low;
  std::span<const double> close;
  std::span<const double> volume;  // as the feed gives it; 0 when it carries none

  size_t size() const { return close.size(); }
};

}  // namespace qv
