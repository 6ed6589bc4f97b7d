/*
 * Fails each connect inside the coroutine, so the exception reaches whoever awaits the task.
 */
#include "features/exchange/data/datasources/market_realtime_data_source.h"

#include "core/errors/repo_call.h"

namespace qv::exchange {

QCoro::Task<void> MarketRealtimeDataSourceImpl::connect() {
  throw NotAvailableException(QStringLiteral("Live market tickers"));
  co_return;
}

}  // namespace qv::exchange
