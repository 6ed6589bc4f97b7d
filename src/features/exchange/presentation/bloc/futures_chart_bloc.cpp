/*
 * Loads the futures markets, shows the first one and then subscribes to the socket's ticker.
 * Symbol, price, timeframe and expansion are kept in members, and loadedState() builds each loaded
 * state from them, so a handler changes the member first and then emits. A reset clears the
 * members and the subscription together.
 */
#include "features/exchange/presentation/bloc/futures_chart_bloc.h"

#include "features/exchange/data/services/futures_web_socket_service.h"
#include "features/exchange/domain/usecases/futures_usecases.h"

namespace qv::exchange {

// The holder lives until its handlers finish (destroyWhenIdle), so members are
// safe to read after a wait.

FuturesChartBloc::FuturesChartBloc(std::shared_ptr<GetFuturesMarketsUseCase> markets,
                                   std::shared_ptr<FuturesWebSocketService> socket)
    : Bloc(FuturesChartInitial{}), markets_(std::move(markets)), socket_(std::move(socket)) {}

FuturesChartBloc::~FuturesChartBloc() = default;

void FuturesChartBloc::onClosed() {
  cancelSubscription();
}

// Disconnecting an empty handle does nothing, so this may run before the first subscription.
// Clearing the handle makes followsLiveData() false.
void FuturesChartBloc::cancelSubscription() {
  QObject::disconnect(subscription_);
  subscription_ = {};
}

// An unset symbol or timeframe becomes an empty string in the state.
FuturesChartLoaded FuturesChartBloc::loadedState() const {
  return FuturesChartLoaded{symbol_.value_or(QString()),    currentPrice_, priceChange_, points_,
                            timeframe_.value_or(QString()), isExpanded_};
}

QCoro::Task<void> FuturesChartBloc::handle(FuturesChartEvent event) {
  if (std::holds_alternative<FuturesChartInitialized>(event)) {
    co_await initialize();
    co_return;
  }
  if (std::holds_alternative<FuturesChartReset>(event)) {
    // The subscription ends before the values are cleared. Dropping the timeframe means the next
    // initialization starts from the default again.
    cancelSubscription();
    currentPrice_ = 0.0;
    priceChange_ = 0.0;
    isExpanded_ = false;
    symbol_.reset();
    timeframe_.reset();
    points_.clear();
    emitState(FuturesChartInitial{});
    co_return;
  }
  // Live data carries no candles yet; the other two need a chart on show.
  if (!std::holds_alternative<FuturesChartLoaded>(state())) co_return;
  if (std::holds_alternative<FuturesChartExpansionToggled>(event)) {
    isExpanded_ = !isExpanded_;
    emitState(loadedState());
  } else if (const auto* timeframe = std::get_if<FuturesChartTimeframeChanged>(&event)) {
    timeframe_ = timeframe->timeframe;
    emitState(loadedState());
  }
}

QCoro::Task<void> FuturesChartBloc::initialize() {
  emitState(FuturesChartLoading{});
  // Drops the old subscription before the wait, so initializing again does not leave it running
  // beside the new one.
  cancelSubscription();
  auto fetch = markets_->call(NoParams());
  const Result<QList<FuturesMarketEntity>> markets = co_await std::move(fetch);
  if (!markets) {
    emitState(FuturesChartError{markets.error().message()});
    co_return;
  }
  if (markets->isEmpty()) {
    emitState(FuturesChartError{kNoMarketMessage});
    co_return;
  }
  const FuturesMarketEntity& market = markets->front();
  symbol_ = market.symbol;
  currentPrice_ = market.price;
  priceChange_ = market.change;
  // A timeframe chosen earlier survives another initialization: "4h" stays "4h", and only an unset
  // one becomes "1h".
  if (!timeframe_) timeframe_ = kDefaultFuturesTimeframe;
  emitState(loadedState());
  // Connected only after a market is on show; both error paths return earlier and leave the chart
  // without live data.
  subscription_ = QObject::connect(socket_.get(), &FuturesWebSocketService::tickerStream, this,
                                   [this](const TickerEntity& ticker) { add(FuturesChartDataReceived{ticker}); });
}

}  // namespace qv::exchange
