/*
 * Answers both fetches through one path: the event's type picks the use case and the tab, and the
 * awaited result becomes the list or the error text.
 */
#include "features/exchange/presentation/bloc/order_tabs_bloc.h"

#include "features/exchange/domain/usecases/order_usecases.h"

namespace qv::exchange {

OrderTabsBloc::OrderTabsBloc(std::shared_ptr<GetOpenOrdersUseCase> openOrders,
                             std::shared_ptr<GetOrderHistoryUseCase> history)
    : Bloc(OrderTabsInitial{}), openOrders_(std::move(openOrders)), history_(std::move(history)) {}

QCoro::Task<void> OrderTabsBloc::handle(OrderTabsEvent event) {
  emitState(OrderTabsLoading{});
  const bool open = std::holds_alternative<FetchOpenOrders>(event);
  // The event variant has two alternatives, so an event that is not FetchOpenOrders must be
  // FetchOrderHistory and std::get does not throw. A third event would break this.
  const OrderListParams params{open ? std::get<FetchOpenOrders>(event).symbol
                                    : std::get<FetchOrderHistory>(event).symbol};
  auto task = open ? openOrders_->call(params) : history_->call(params);
  const Result<QList<OrderEntity>> orders = co_await std::move(task);
  if (orders) {
    emitState(OrderTabsLoaded{open ? OrderTab::openOrders : OrderTab::orderHistory, *orders});
  } else {
    emitState(OrderTabsError{orders.error().message()});
  }
}

}  // namespace qv::exchange
