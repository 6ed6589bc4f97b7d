/*
 * Declares the events, the states and the two state holders behind the order list and the order
 * detail. Events and states are variants of plain structs compared by value, and each holder
 * starts in its Initial state and moves on only through handle(). A filter has an effect only once
 * the list has loaded; the detail holder needs no list and fetches its order by id.
 */
#pragma once
// The order pages: the user's orders with a filter by status, and one order.

#include <QList>
#include <QString>
#include <memory>
#include <optional>
#include <variant>

#include "core/state/state_holder.h"
#include "features/store/domain/entities/store_entities.h"

namespace qv::store {

// Forward declarations are enough here because the holders keep these use cases behind shared_ptr;
// the source file includes the full definitions.
class GetOrdersUseCase;
class GetOrderByIdUseCase;

struct LoadOrdersRequested {
  bool operator==(const LoadOrdersRequested&) const = default;
};
// None shows every order.
struct FilterOrdersRequested {
  std::optional<OrderStatus> status;
  bool operator==(const FilterOrdersRequested&) const = default;
};
using OrdersEvent = std::variant<LoadOrdersRequested, FilterOrdersRequested>;

struct OrdersInitial {
  bool operator==(const OrdersInitial&) const = default;
};
struct OrdersLoading {
  bool operator==(const OrdersLoading&) const = default;
};
// Both lists are equal right after a load. A filter rewrites filteredOrders alone and carries
// orders over untouched, so an empty filteredOrders beside a filled orders means that no order has
// the chosen status.
struct OrdersLoaded {
  QList<OrderEntity> orders;
  QList<OrderEntity> filteredOrders;
  bool operator==(const OrdersLoaded&) const = default;
};
struct OrdersError {
  QString message;
  bool operator==(const OrdersError&) const = default;
};
using OrdersState = std::variant<OrdersInitial, OrdersLoading, OrdersLoaded, OrdersError>;

class OrdersBloc : public Bloc<OrdersEvent, OrdersState> {
  Q_OBJECT
 public:
  explicit OrdersBloc(std::shared_ptr<GetOrdersUseCase> getOrders);

 protected:
  QCoro::Task<void> handle(OrdersEvent event) override;

 private:
  std::shared_ptr<GetOrdersUseCase> getOrders_;
};

struct LoadOrderDetailRequested {
  QString orderId;
  bool operator==(const LoadOrderDetailRequested&) const = default;
};
using OrderDetailEvent = std::variant<LoadOrderDetailRequested>;

struct OrderDetailInitial {
  bool operator==(const OrderDetailInitial&) const = default;
};
struct OrderDetailLoading {
  bool operator==(const OrderDetailLoading&) const = default;
};
struct OrderDetailLoaded {
  OrderEntity order;
  bool operator==(const OrderDetailLoaded&) const = default;
};
// Carries the message but not the order id, so trying again takes a new LoadOrderDetailRequested
// with the id in it.
struct OrderDetailError {
  QString message;
  bool operator==(const OrderDetailError&) const = default;
};
using OrderDetailState = std::variant<OrderDetailInitial, OrderDetailLoading, OrderDetailLoaded, OrderDetailError>;

class OrderDetailBloc : public Bloc<OrderDetailEvent, OrderDetailState> {
  Q_OBJECT
 public:
  explicit OrderDetailBloc(std::shared_ptr<GetOrderByIdUseCase> getOrderById);

 protected:
  QCoro::Task<void> handle(OrderDetailEvent event) override;

 private:
  std::shared_ptr<GetOrderByIdUseCase> getOrderById_;
};

}  // namespace qv::store
