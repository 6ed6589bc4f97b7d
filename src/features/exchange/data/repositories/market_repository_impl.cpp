/*
 * Answers the market list from the market service's cache, fetching first when that cache is
 * empty, and passes the symbols and prices on to the chart service. Exceptions from either service
 * end as a ServerFailure, so callers handle one failure type. Live updates bypass the Result path:
 * listeners attach directly to the service's signal.
 */
#include "features/exchange/data/repositories/market_repository_impl.h"

#include <QHash>
#include <QObject>

#include "core/errors/exception_text.h"
#include "features/exchange/data/services/chart_service.h"
#include "features/exchange/data/services/market_service.h"

namespace qv::exchange {

QMetaObject::Connection MarketListStream::listen(QObject* context, Listener listener) const {
  // The queued connection runs the listener from the event loop of context's thread, after the
  // emission has returned; destroying context ends the connection.
  return QObject::connect(source_.get(), &MarketService::marketsStream, context, std::move(listener),
                          Qt::QueuedConnection);
}

QCoro::Task<Result<QList<MarketDataEntity>>> MarketRepositoryImpl::getMarkets() {
  // Local shared_ptr copies keep both services alive across the await, even if the repository goes
  // away meanwhile.
  const std::shared_ptr<MarketService> markets = markets_;
  const std::shared_ptr<ChartService> charts = charts_;
  QString failure;
  try {
    if (markets->cachedMarkets().isEmpty()) {
      auto fetch = markets->fetchMarkets();
      co_await std::move(fetch);
    }
    // The cache is read again after the fetch, so both paths answer from the same list.
    const QList<MarketDataEntity> list = markets->cachedMarkets();
    if (list.isEmpty()) co_return fail(ServerFailure(QStringLiteral("No market data available")));
    QStringList symbols;
    QHash<QString, double> prices;  // a later market with the same symbol wins
    for (const MarketDataEntity& m : list) {
      symbols.append(m.market.symbol);
      // A market without a ticker enters with price 0.0.
      prices.insert(m.market.symbol, m.ticker ? m.ticker->last : 0.0);
    }
    charts->initializeSymbols(symbols, prices);
    co_return list;
  } catch (const std::exception& e) {
    failure = errorMessageText(e);
  } catch (...) {
    failure = QStringLiteral("Unknown error");
  }
  co_return fail(ServerFailure(QStringLiteral("Failed to fetch markets: ") + failure));
}

QCoro::Task<Result<void>> MarketRepositoryImpl::startRealtimeUpdates() {
  co_return Result<void>();
}

QCoro::Task<Result<void>> MarketRepositoryImpl::stopRealtimeUpdates() {
  co_return Result<void>();
}

}  // namespace qv::exchange
