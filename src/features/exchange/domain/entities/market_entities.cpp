/*
 * Extends a price series by value: the series it is called on stays unchanged.
 */
#include "features/exchange/domain/entities/market_entities.h"

namespace qv::exchange {

MarketChartEntity MarketChartEntity::addDataPoint(const ChartDataEntity& point) const {
  MarketChartEntity next{symbol, dataPoints, kMaxDataPoints};
  next.dataPoints.append(point);
  // A full series reaches 51 points after the append, so one is dropped from the front, where the
  // oldest is.
  if (next.dataPoints.size() > kMaxDataPoints) next.dataPoints.remove(0, next.dataPoints.size() - kMaxDataPoints);
  return next;
}

}  // namespace qv::exchange
