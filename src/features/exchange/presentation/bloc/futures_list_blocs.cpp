/*
 * Runs the orders and positions lists as event handlers over use cases. Both holders follow the
 * same path: handle() performs the requested action, then load() emits Loading, awaits the fetch
 * and emits either the list or an error. The orders holder also keeps the last fetched list and
 * the chosen filter, so it can show a new selection without a request.
 */
#include "features/exchange/presentation/bloc/futures_list_blocs.h"

#include "features/exchange/domain/usecases/futures_usecases.h"

namespace qv::exchange {

// The holders live until their handlers finish (destroyWhenIdle), so members
// are safe to read after a wait.

QList<FuturesOrderEntity> ordersMatching(const QList<FuturesOrderEntity>& orders, OrderStatusFilter filter) {
  if (filter == OrderStatusFilter::all) return orders;
  // Filters other than all, open and filled select cancelled orders. The whole status has to
  // match: "FILLED" passes the filled filter, "PARTIALLY_FILLED" does not.
  const QString wanted = filter == OrderStatusFilter::open     ? QStringLiteral("open")
                         : filter == OrderStatusFilter::filled ? QStringLiteral("filled")
                                                               : QStringLiteral("cancelled");
  QList<FuturesOrderEntity> out;
  for (const FuturesOrderEntity& order : orders)
    if (order.status.toLower() == wanted) out.append(order);
  return out;
}

FuturesOrdersBloc::FuturesOrdersBloc(std::shared_ptr<GetFuturesOrdersUseCase> getOrders,
                                     std::shared_ptr<CancelFuturesOrderUseCase> cancelOrder)
    : Bloc(FuturesOrdersInitial{}), getOrders_(std::move(getOrders)), cancelOrder_(std::move(cancelOrder)) {}

FuturesOrdersBloc::~FuturesOrdersBloc() = default;

QCoro::Task<void> FuturesOrdersBloc::handle(FuturesOrdersEvent event) {
  if (std::holds_alternative<FuturesOrdersLoadRequested>(event) ||
      std::holds_alternative<FuturesOrdersRefreshRequested>(event)) {
    co_await load();
  } else if (const auto* change = std::get_if<FuturesOrdersFilterChanged>(&event)) {
    // Remembered in every state, so a filter chosen while nothing is loaded applies to the next
    // load.
    filter_ = change->filter;
    if (std::holds_alternative<FuturesOrdersLoaded>(state()))
      emitState(FuturesOrdersLoaded{ordersMatching(allOrders_, filter_), filter_});
  } else if (const auto* cancel = std::get_if<FuturesOrderCancelRequested>(&event)) {
    // A cancel request outside the Loaded state is dropped without a message.
    if (!std::holds_alternative<FuturesOrdersLoaded>(state())) co_return;
    const CancelFuturesOrderParams params{cancel->orderId};
    auto request = cancelOrder_->call(params);
    const Result<void> cancelled = co_await std::move(request);
    // On failure the error state replaces the list, and no reload follows; the list returns with
    // the next load or refresh event.
    if (!cancelled) {
      emitState(FuturesOrdersError{cancelled.error().message()});
      co_return;
    }
    co_await load();
  }
}

QCoro::Task<void> FuturesOrdersBloc::load() {
  emitState(FuturesOrdersLoading{});
  // The filter goes out with the request and is applied again to the answer below.
  const GetFuturesOrdersParams params{QString(), filter_};
  auto request = getOrders_->call(params);
  const Result<QList<FuturesOrderEntity>> orders = co_await std::move(request);
  if (!orders) {
    emitState(FuturesOrdersError{orders.error().message()});
    co_return;
  }
  // The list is stored before filtering, because filter changes select from it.
  allOrders_ = *orders;
  emitState(FuturesOrdersLoaded{ordersMatching(allOrders_, filter_), filter_});
}

FuturesPositionsBloc::FuturesPositionsBloc(std::shared_ptr<GetFuturesPositionsUseCase> getPositions,
                                           std::shared_ptr<ClosePositionUseCase> closePosition)
    : Bloc(FuturesPositionsInitial{}),
      getPositions_(std::move(getPositions)),
      closePosition_(std::move(closePosition)) {}

FuturesPositionsBloc::~FuturesPositionsBloc() = default;

QCoro::Task<void> FuturesPositionsBloc::handle(FuturesPositionsEvent event) {
  // Load and refresh requests skip this block and go straight to load(). A close request reaches
  // load() only after it has succeeded.
  if (const auto* close = std::get_if<FuturesPositionCloseRequested>(&event)) {
    // Without this return a close request in another state would still go on to the reload at the
    // end.
    if (!std::holds_alternative<FuturesPositionsLoaded>(state())) co_return;
    const ClosePositionParams params{close->positionId};
    auto request = closePosition_->call(params);
    const Result<void> closed = co_await std::move(request);
    if (!closed) {
      emitState(FuturesPositionsError{closed.error().message()});
      co_return;
    }
  }
  co_await load();
}

QCoro::Task<void> FuturesPositionsBloc::load() {
  emitState(FuturesPositionsLoading{});
  auto request = getPositions_->call(GetFuturesPositionsParams());
  const Result<QList<FuturesPositionEntity>> positions = co_await std::move(request);
  // The error state carries only the message; this holder keeps no earlier list to fall back on.
  if (!positions) {
    emitState(FuturesPositionsError{positions.error().message()});
    co_return;
  }
  emitState(FuturesPositionsLoaded{*positions});
}

}  // namespace qv::exchange
