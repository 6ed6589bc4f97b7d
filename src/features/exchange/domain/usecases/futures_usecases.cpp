/*
 * Each use case here makes one repository call and returns its Result unchanged, so failures reach
 * the caller as the repository made them. The repository is read only before the wait; after it,
 * the coroutine touches nothing but its own task.
 */
#include "features/exchange/domain/usecases/futures_usecases.h"

namespace qv::exchange {

QCoro::Task<Result<QList<FuturesMarketEntity>>> GetFuturesMarketsUseCase::call(NoParams) {
  auto task = repository_->getFuturesMarkets();
  co_return co_await std::move(task);
}

QCoro::Task<Result<FuturesOrderEntity>> PlaceFuturesOrderUseCase::call(PlaceFuturesOrderParams params) {
  // The params belong to this coroutine and aren't used again, so they are moved instead of
  // copied.
  auto task = repository_->placeOrder(std::move(params));
  co_return co_await std::move(task);
}

QCoro::Task<Result<QList<FuturesOrderEntity>>> GetFuturesOrdersUseCase::call(GetFuturesOrdersParams params) {
  auto task = repository_->getOrders(std::move(params));
  co_return co_await std::move(task);
}

QCoro::Task<Result<void>> CancelFuturesOrderUseCase::call(CancelFuturesOrderParams params) {
  auto task = repository_->cancelOrder(std::move(params));
  co_return co_await std::move(task);
}

QCoro::Task<Result<void>> ChangeLeverageUseCase::call(ChangeLeverageParams params) {
  // Leverage goes through the position repository, although it is requested by symbol.
  auto task = repository_->changeLeverage(std::move(params));
  co_return co_await std::move(task);
}

QCoro::Task<Result<QList<FuturesPositionEntity>>> GetFuturesPositionsUseCase::call(GetFuturesPositionsParams params) {
  auto task = repository_->getPositions(std::move(params));
  co_return co_await std::move(task);
}

QCoro::Task<Result<void>> ClosePositionUseCase::call(ClosePositionParams params) {
  // The position is named by its id alone; no amount is passed.
  auto task = repository_->closePosition(std::move(params));
  co_return co_await std::move(task);
}

}  // namespace qv::exchange
