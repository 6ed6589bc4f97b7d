/*
 * Three abstract interfaces split futures access into markets, orders and positions, so a caller
 * depends only on the part it uses. Each operation is a coroutine whose Result carries either the
 * value or a failure. Parameters are taken by value, so the coroutine owns them while it is
 * suspended.
 */
#pragma once
// The futures section's markets, orders and positions as either-values.

#include <QCoro/QCoroTask>
#include <QList>

#include "core/errors/failures.h"
#include "features/exchange/domain/entities/futures_entities.h"

namespace qv::exchange {

class FuturesMarketRepository {
 public:
  virtual ~FuturesMarketRepository() = default;
  virtual QCoro::Task<Result<QList<FuturesMarketEntity>>> getFuturesMarkets() = 0;
};

class FuturesOrderRepository {
 public:
  virtual ~FuturesOrderRepository() = default;
  virtual QCoro::Task<Result<FuturesOrderEntity>> placeOrder(PlaceFuturesOrderParams params) = 0;
  virtual QCoro::Task<Result<QList<FuturesOrderEntity>>> getOrders(GetFuturesOrdersParams params) = 0;
  // There is no value to hand back: the Result tells only success or failure.
  virtual QCoro::Task<Result<void>> cancelOrder(CancelFuturesOrderParams params) = 0;
};

class FuturesPositionRepository {
 public:
  virtual ~FuturesPositionRepository() = default;
  virtual QCoro::Task<Result<QList<FuturesPositionEntity>>> getPositions(GetFuturesPositionsParams params) = 0;
  virtual QCoro::Task<Result<void>> closePosition(ClosePositionParams params) = 0;
  // Leverage is set per symbol, not per position id, unlike closePosition.
  virtual QCoro::Task<Result<void>> changeLeverage(ChangeLeverageParams params) = 0;
};

}  // namespace qv::exchange
