#pragma once
// The exchange chart history. Never throws: a failure is on the left.

#include <QCoro/QCoroTask>
#include <QList>
#include <optional>

#include "core/errors/failures.h"
#include "features/exchange/domain/entities/chart_entities.h"

namespace qv::exchange {

class ChartRepository {
 public:
  virtual ~ChartRepository() = default;
  // The candles as price points, in the order received.
  virtual QCoro::Task<Result<QList<ChartDataPoint>>> getChartHistory(QString symbol, ChartTimeframe timeframe,
                                                                     std::optional<qint64> from,
                                                                     std::optional<qint64> to, qint64 limit) = 0;
  // The same request, keeping each candle's volume beside its point.
  virtual QCoro::Task<Result<ChartWithVolumeData>> getChartHistoryWithVolume(QString symbol, ChartTimeframe timeframe,
                                                                             std::optional<qint64> from,
                                                                             std::optional<qint64> to,
                                                                             qint64 limit) = 0;
};

}  // namespace qv::exchange
