/*
 * Defines what the two order lists exchange with their holder: an event names the list and the
 * symbol, and the answer comes as a state. Both tabs share that one state, so fetching one list
 * replaces the other, and OrderTabsLoaded tells through its tab which list it holds.
 */
#pragma once
// The open-orders and order-history tabs: each fetch shows OrderTabsLoading, then
// the list or the failure's message.

#include <QList>
#include <QString>
#include <memory>
#include <variant>

#include "core/state/state_holder.h"
#include "features/exchange/domain/entities/order_entities.h"

namespace qv::exchange {

// Forward declarations are enough here, as the holder keeps only shared pointers to them.
class GetOpenOrdersUseCase;
class GetOrderHistoryUseCase;

enum class OrderTab { openOrders, orderHistory };

struct OrderTabsInitial {
  bool operator==(const OrderTabsInitial&) const = default;
};
struct OrderTabsLoading {
  bool operator==(const OrderTabsLoading&) const = default;
};
struct OrderTabsLoaded {
  OrderTab tab = OrderTab::openOrders;
  QList<OrderEntity> orders;
  bool operator==(const OrderTabsLoaded&) const = default;
};
// Keeps only the failure's text; unlike OrderTabsLoaded, it does not name the tab.
struct OrderTabsError {
  QString message;
  bool operator==(const OrderTabsError&) const = default;
};
using OrderTabsState = std::variant<OrderTabsInitial, OrderTabsLoading, OrderTabsLoaded, OrderTabsError>;

// An empty symbol asks for every pair.
struct FetchOpenOrders {
  QString symbol;
  bool operator==(const FetchOpenOrders&) const = default;
};
struct FetchOrderHistory {
  QString symbol;
  bool operator==(const FetchOrderHistory&) const = default;
};
using OrderTabsEvent = std::variant<FetchOpenOrders, FetchOrderHistory>;

// Has no order list among its members: the orders live in the emitted state, so going back to a
// tab takes a new fetch.
class OrderTabsBloc : public Bloc<OrderTabsEvent, OrderTabsState> {
 public:
  OrderTabsBloc(std::shared_ptr<GetOpenOrdersUseCase> openOrders, std::shared_ptr<GetOrderHistoryUseCase> history);

 protected:
  QCoro::Task<void> handle(OrderTabsEvent event) override;

 private:
  std::shared_ptr<GetOpenOrdersUseCase> openOrders_;
  std::shared_ptr<GetOrderHistoryUseCase> history_;
};

}  // namespace qv::exchange
