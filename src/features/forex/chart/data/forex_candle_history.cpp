/*
 * Connects a candle series to the forex service by installing a fetch that turns an interval and a
 * time window into a candle request.
 */
#include "features/forex/chart/data/forex_candle_history.h"

#include <QPointer>

#include "features/forex/chart/data/candle_series.h"
#include "features/forex/chart/domain/chart_history_policy.h"
#include "features/forex/data/services/forex_service.h"

namespace qv {

// Older pages are sized to what one request brings.
static_assert(ChartHistoryPolicy::kRowsPerRequest == ForexCandleRequest::kLimit);

void bindForexCandleHistory(CandleSeries& series, std::shared_ptr<ForexService> service) {
  // The fetch is stored in the series and must not keep a bare reference to it: QPointer turns
  // null once the series is destroyed.
  const QPointer<CandleSeries> owner(&series);
  auto fetch = [owner, service = std::move(service)](QString interval, qint64 fromMs, qint64 toMs) {
    const QString symbol = owner ? owner->symbol() : QString();
    return service->getCandles(ForexCandleRequest{symbol, std::move(interval), fromMs, toMs});
  };
  series.setFetchHistory(CandleSeries::fetchFrom(std::move(fetch)));
}

}  // namespace qv
