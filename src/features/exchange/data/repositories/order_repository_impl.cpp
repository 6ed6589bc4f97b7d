/*
 * Forwards spot order calls to the remote source through repoCall, which gets the
 * serverNetworkUnknown mapping and the network object and yields a Result. The three methods
 * differ only in the source call and the result type.
 */
#include "features/exchange/data/repositories/order_repository_impl.h"

#include "core/errors/repo_call.h"
#include "core/network/network_info.h"
#include "features/exchange/data/datasources/order_remote_data_source.h"

namespace qv::exchange {

QCoro::Task<Result<OrderEntity>> OrderRepositoryImpl::placeOrder(PlaceOrderParams params) {
  // Copying the source pointer and the params into the lambda keeps both valid while the request
  // is pending.
  auto call = [remote = remote_, params] { return remote->placeOrder(params); };
  co_return co_await repoCall<OrderEntity>(FailureMapping::serverNetworkUnknown(), call, {network_.get()});
}

QCoro::Task<Result<QList<OrderEntity>>> OrderRepositoryImpl::getOpenOrders(OrderListParams params) {
  auto call = [remote = remote_, params] { return remote->getOpenOrders(params); };
  co_return co_await repoCall<QList<OrderEntity>>(FailureMapping::serverNetworkUnknown(), call, {network_.get()});
}

QCoro::Task<Result<QList<OrderEntity>>> OrderRepositoryImpl::getOrderHistory(OrderListParams params) {
  auto call = [remote = remote_, params] { return remote->getOrderHistory(params); };
  co_return co_await repoCall<QList<OrderEntity>>(FailureMapping::serverNetworkUnknown(), call, {network_.get()});
}

}  // namespace qv::exchange
