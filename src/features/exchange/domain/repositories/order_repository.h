/*
 * Abstract access to spot orders: one call places an order and two list them, each answering
 * through a coroutine with a value or a failure.
 */
#pragma once
// Spot orders as either-values.

#include <QCoro/QCoroTask>
#include <QList>

#include "core/errors/failures.h"
#include "features/exchange/domain/entities/order_entities.h"

namespace qv::exchange {

class OrderRepository {
 public:
  virtual ~OrderRepository() = default;
  virtual QCoro::Task<Result<OrderEntity>> placeOrder(PlaceOrderParams params) = 0;
  // An empty symbol in the params asks for the orders of every pair.
  virtual QCoro::Task<Result<QList<OrderEntity>>> getOpenOrders(OrderListParams params) = 0;
  virtual QCoro::Task<Result<QList<OrderEntity>>> getOrderHistory(OrderListParams params) = 0;
};

}  // namespace qv::exchange
