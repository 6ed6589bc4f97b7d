#include "features/forex/chart/domain/chart_geometry.h"

#include <algorithm>

namespace qv {

double ChartGeometry::subpaneShare() const {
  if (subpanes_ <= 0) return 0;
  return std::clamp(0.19 * subpanes_, 0.18, 0.48);
}

double ChartGeometry::mainBottom() const {
  return plotBottom() * (1 - subpaneShare());
}

double ChartGeometry::priceToY(double price, const PriceRange& range) const {
  return kTopInset + (range.high - price) / std::max(range.high - range.low, 1e-9) * (mainBottom() - kTopInset);
}

double ChartGeometry::yToPrice(double y, const PriceRange& range) const {
  const double share = std::clamp((y - kTopInset) / std::max(mainBottom() - kTopInset, 1.0), 0.0, 1.0);
  return range.high - share * (range.high - range.low);
}

double ChartGeometry::xOrigin(qsizetype visibleCount, double spacing) const {
  return plotRight() - double(visibleCount + 6) * spacing;
}

double ChartGeometry::itemX(qsizetype index, qsizetype visibleCount, double spacing) const {
  return xOrigin(visibleCount, spacing) + (double(index) + 0.5) * spacing;
}

}  // namespace qv
