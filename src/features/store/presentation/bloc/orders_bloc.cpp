/*
 * Turns order events into states. A load request passes through loading and ends in either the
 * full list or an error text, while a filter works on the list already held and sends no request.
 * The detail holder follows the same path for one order, fetched by its id.
 */
#include "features/store/presentation/bloc/orders_bloc.h"

#include "features/store/domain/usecases/order_usecases.h"

namespace qv::store {

OrdersBloc::OrdersBloc(std::shared_ptr<GetOrdersUseCase> getOrders)
    : Bloc(OrdersInitial{}), getOrders_(std::move(getOrders)) {}

QCoro::Task<void> OrdersBloc::handle(OrdersEvent event) {
  if (const auto* filter = std::get_if<FilterOrdersRequested>(&event)) {
    const auto* loaded = std::get_if<OrdersLoaded>(&state());
    if (!loaded) co_return;
    // Built from the full list rather than the last filtered one, so going from one status to
    // another brings back the orders the earlier filter hid.
    OrdersLoaded next{loaded->orders, {}};
    for (const OrderEntity& order : loaded->orders)
      if (!filter->status || order.status == *filter->status) next.filteredOrders.append(order);
    emitState(std::move(next));
    co_return;
  }
  emitState(OrdersLoading{});
  auto task = getOrders_->call(NoParams{});
  const auto orders = co_await std::move(task);
  if (orders)
    emitState(OrdersLoaded{*orders, *orders});
  else
    emitState(OrdersError{orders.error().message()});
}

OrderDetailBloc::OrderDetailBloc(std::shared_ptr<GetOrderByIdUseCase> getOrderById)
    : Bloc(OrderDetailInitial{}), getOrderById_(std::move(getOrderById)) {}

QCoro::Task<void> OrderDetailBloc::handle(OrderDetailEvent event) {
  // The event variant has one alternative, so std::get cannot throw; adding a second means
  // choosing between them first.
  const QString orderId = std::get<LoadOrderDetailRequested>(event).orderId;
  emitState(OrderDetailLoading{});
  auto task = getOrderById_->call(orderId);
  const auto order = co_await std::move(task);
  if (order)
    emitState(OrderDetailLoaded{*order});
  else
    emitState(OrderDetailError{order.error().message()});
}

}  // namespace qv::store
