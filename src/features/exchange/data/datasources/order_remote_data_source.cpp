/*
 * Refuses each spot order operation from inside a coroutine, so the error arrives when the task is
 * awaited.
 */
#include "features/exchange/data/datasources/order_remote_data_source.h"

#include "core/errors/repo_call.h"

namespace qv::exchange {

QCoro::Task<OrderEntity> OrderRemoteDataSource::placeOrder(PlaceOrderParams) {
  throw NotAvailableException(kPlaceOperation);
  // The co_return makes this function a coroutine; without it the throw would leave the call
  // directly.
  co_return OrderEntity();
}

QCoro::Task<QList<OrderEntity>> OrderRemoteDataSource::getOpenOrders(OrderListParams) {
  throw NotAvailableException(kOpenOrdersOperation);
  co_return QList<OrderEntity>();
}

QCoro::Task<QList<OrderEntity>> OrderRemoteDataSource::getOrderHistory(OrderListParams) {
  throw NotAvailableException(kHistoryOperation);
  co_return QList<OrderEntity>();
}

}  // namespace qv::exchange
