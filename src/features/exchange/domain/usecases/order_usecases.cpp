/*
 * Forwards the spot trading page's requests to the order and market repositories and to the market
 * socket. Repository results pass through unchanged, while socket operations go through
 * socketStep, so a thrown exception and a failed request reach the caller in the same form, a
 * Result.
 */
#include "features/exchange/domain/usecases/order_usecases.h"

#include "core/errors/exception_text.h"
#include "features/exchange/data/services/market_socket_message.h"
#include "features/exchange/data/services/trading_web_socket_service.h"
#include "features/exchange/domain/repositories/market_repository.h"

namespace qv::exchange {

namespace {

// Runs a socket operation; what it throws becomes a NetworkFailure.
QCoro::Task<Result<void>> socketStep(QCoro::Task<void> step) {
  // Declared outside the try so the text outlives the exception object, which ends with its
  // handler. Only std::exception types are converted; anything else propagates to the awaiting
  // caller.
  QString error;
  try {
    co_await std::move(step);
    co_return Result<void>();
  } catch (const std::exception& e) {
    error = errorMessageText(e);
  }
  co_return fail(NetworkFailure(error));
}

}  // namespace

QCoro::Task<Result<OrderEntity>> PlaceOrderUseCase::call(PlaceOrderParams params) {
  auto task = repository_->placeOrder(std::move(params));
  co_return co_await std::move(task);
}

QCoro::Task<Result<QList<OrderEntity>>> GetOpenOrdersUseCase::call(OrderListParams params) {
  auto task = repository_->getOpenOrders(std::move(params));
  co_return co_await std::move(task);
}

QCoro::Task<Result<QList<OrderEntity>>> GetOrderHistoryUseCase::call(OrderListParams params) {
  auto task = repository_->getOrderHistory(std::move(params));
  co_return co_await std::move(task);
}

QCoro::Task<Result<QList<MarketDataEntity>>> GetTradingMarketsUseCase::call(NoParams) {
  auto task = repository_->getMarkets();
  co_return co_await std::move(task);
}

RealtimeOrderBookFeed::RealtimeOrderBookFeed(TradingWebSocketService& socket) {
  // With the feed as context object, Qt drops the connection when the feed is destroyed, so the
  // captured this is not used afterwards.
  connect(&socket, &TradingWebSocketService::orderBookStream, this,
          [this](const OrderBookData& data) { emit book(data); });
}

std::unique_ptr<RealtimeOrderBookFeed> GetRealtimeOrderbookUseCase::call() const {
  return std::make_unique<RealtimeOrderBookFeed>(*socket_);
}

QCoro::Task<Result<void>> GetRealtimeOrderbookUseCase::followSymbol(QString symbol) const {
  // Both symbols are formatted the same way first, so two spellings with one socket form count as
  // the same pair. While disconnected, the request goes to the socket even for an unchanged
  // symbol.
  if (socket_->isConnected() && formatSymbolForWs(socket_->currentSymbol()) == formatSymbolForWs(symbol))
    co_return Result<void>();
  auto task = socketStep(socket_->changeSymbol(std::move(symbol)));
  co_return co_await std::move(task);
}

QCoro::Task<Result<void>> ConnectTradingWebSocketUseCase::call(QString symbol) {
  auto task = socketStep(socket_->connect(std::move(symbol)));
  co_return co_await std::move(task);
}

}  // namespace qv::exchange
