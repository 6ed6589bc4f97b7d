#pragma once
// Spot orders at the backend. The backend defines no spot order call, so each
// operation throws NotAvailableException: callers get the not-available failure,
// never an empty success.

#include <QCoro/QCoroTask>
#include <QList>
#include <memory>

#include "features/exchange/domain/entities/order_entities.h"

namespace qv {
class ApiClient;
}

namespace qv::exchange {

class OrderRemoteDataSource {
 public:
  static inline const QString kPlaceOperation = QStringLiteral("Spot order placing");
  static inline const QString kOpenOrdersOperation = QStringLiteral("Open spot orders");
  static inline const QString kHistoryOperation = QStringLiteral("Spot order history");

  explicit OrderRemoteDataSource(std::shared_ptr<ApiClient> api) : api_(std::move(api)) {}
  virtual ~OrderRemoteDataSource() = default;

  virtual QCoro::Task<OrderEntity> placeOrder(PlaceOrderParams params);
  virtual QCoro::Task<QList<OrderEntity>> getOpenOrders(OrderListParams params);
  virtual QCoro::Task<QList<OrderEntity>> getOrderHistory(OrderListParams params);

 private:
  std::shared_ptr<ApiClient> api_;  // kept for the day the backend defines the calls
};

}  // namespace qv::exchange
