#pragma once
// Spot orders through the order source, after the connectivity check; failures
// map as the chart's: network, server, anything else unknown.

#include <memory>

#include "features/exchange/domain/repositories/order_repository.h"

namespace qv {
class NetworkInfo;
}

namespace qv::exchange {

class OrderRemoteDataSource;

class OrderRepositoryImpl : public OrderRepository {
 public:
  OrderRepositoryImpl(std::shared_ptr<OrderRemoteDataSource> remote, std::shared_ptr<NetworkInfo> network)
      : remote_(std::move(remote)), network_(std::move(network)) {}

  QCoro::Task<Result<OrderEntity>> placeOrder(PlaceOrderParams params) override;
  QCoro::Task<Result<QList<OrderEntity>>> getOpenOrders(OrderListParams params) override;
  QCoro::Task<Result<QList<OrderEntity>>> getOrderHistory(OrderListParams params) override;

 private:
  std::shared_ptr<OrderRemoteDataSource> remote_;
  std::shared_ptr<NetworkInfo> network_;
};

}  // namespace qv::exchange
