/*
 * Forwards chart requests to the repository and narrows the socket's ticker stream to one pair.
 * The history calls unpack their params into repository arguments and pass the Result on
 * unchanged, failures included. The ticker call builds a feed that re-emits matching tickers.
 */
#include "features/exchange/domain/usecases/chart_usecases.h"

#include "features/exchange/data/services/market_socket_message.h"
#include "features/exchange/data/services/trading_web_socket_service.h"

namespace qv::exchange {

QCoro::Task<Result<QList<ChartDataPoint>>> GetTradingChartHistoryUseCase::call(GetTradingChartHistoryParams params) {
  // `from` and `to` are plain numbers here, so the repository receives them as set values even
  // when they are 0.
  auto task = repository_->getChartHistory(params.symbol, params.timeframe, params.from, params.to, params.limit);
  co_return co_await std::move(task);
}

QCoro::Task<Result<QList<ChartDataPoint>>> GetChartHistoryUseCase::call(GetChartHistoryParams params) {
  // An unset `from` or `to` stays unset on its way to the repository.
  auto task = repository_->getChartHistory(params.symbol, params.timeframe, params.from, params.to, params.limit);
  co_return co_await std::move(task);
}

QCoro::Task<Result<ChartWithVolumeData>> GetChartWithVolumeUseCase::call(GetChartHistoryParams params) {
  auto task =
      repository_->getChartHistoryWithVolume(params.symbol, params.timeframe, params.from, params.to, params.limit);
  co_return co_await std::move(task);
}

RealtimeTickerFeed::RealtimeTickerFeed(TradingWebSocketService& socket, const QString& symbol)
    : symbol_(formatSymbolForWs(symbol)) {
  // With `this` as the context object, Qt drops the connection when the feed is destroyed, so the
  // lambda can't run on a dead feed.
  connect(&socket, &TradingWebSocketService::tickerStream, this, [this](const TickerEntity& ticker) {
    // Both sides are in the socket's form, so spelling can't hide a match. `this->` is needed
    // because the parameter hides the signal's name.
    if (formatSymbolForWs(ticker.symbol) == symbol_) emit this->ticker(ticker);
  });
}

// The caller owns the feed, and dropping it ends the listening.
std::unique_ptr<RealtimeTickerFeed> GetRealtimeTickerUseCase::call(const QString& symbol) const {
  return std::make_unique<RealtimeTickerFeed>(*socket_, symbol);
}

}  // namespace qv::exchange
