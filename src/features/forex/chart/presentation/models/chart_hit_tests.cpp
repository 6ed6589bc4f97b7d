#include "features/forex/chart/presentation/models/chart_hit_tests.h"

#include <algorithm>
#include <cmath>

#include "features/forex/chart/domain/chart_geometry.h"

namespace qv {

double ChartHitArea::yOf(double price) const {
  return ChartGeometry(size, subpanes).priceToY(price, range);
}

std::optional<qsizetype> ChartHitArea::positionNear(std::span<const ForexPosition> positions, QPointF point) const {
  if (isEmpty()) return std::nullopt;
  const double mainBottom = ChartGeometry(size, subpanes).mainBottom();
  for (size_t i = 0; i < positions.size(); ++i) {
    const ForexPosition& p = positions[i];
    // The painter draws only live open positions; a line not drawn is not hit.
    if (!p.isLiveOpen()) continue;
    // Held as the painter holds it; a main area too short for the band keeps the top bound.
    const double y = std::max(26.0, std::min(yOf(p.entryPrice), mainBottom - 12));
    if (std::abs(point.y() - y) <= kReach) return qsizetype(i);
  }
  return std::nullopt;
}

std::optional<DraggedLevel<ForexPosition>> ChartHitArea::levelNear(std::span<const ForexPosition> positions,
                                                                   QPointF point) const {
  if (isEmpty()) return std::nullopt;
  for (const ForexPosition& p : positions) {
    if (!p.isLiveOpen()) continue;
    if (p.stopLossPrice && std::abs(point.y() - yOf(*p.stopLossPrice)) <= kReach) {
      return DraggedLevel<ForexPosition>{p, LevelKind::stopLoss, *p.stopLossPrice};
    }
    if (p.takeProfitPrice && std::abs(point.y() - yOf(*p.takeProfitPrice)) <= kReach) {
      return DraggedLevel<ForexPosition>{p, LevelKind::takeProfit, *p.takeProfitPrice};
    }
  }
  return std::nullopt;
}

double snapPrice(int digits, double price) {
  const double scale = std::pow(10.0, digits);
  return std::round(price * scale) / scale;  // std::round takes halves away from zero
}

}  // namespace qv
