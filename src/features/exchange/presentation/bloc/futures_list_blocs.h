/*
 * Declares the states, events and holders of two separate lists. Events go into a holder as a
 * variant, handle() dispatches on the type held, and the outcome comes out as one alternative of
 * the state variant. States and events are plain values with member-wise equality. Only the orders
 * holder has data of its own besides the state: its filter and the last fetched list.
 */
#pragma once
// The futures open orders (with a status filter) and positions lists. Loading
// ends in the loaded list or in an error state with the failure's message;
// cancelling an order or closing a position needs a loaded list and loads it
// again once done.

#include <QList>
#include <QString>
#include <memory>
#include <variant>

#include "core/state/state_holder.h"
#include "features/exchange/domain/entities/futures_entities.h"

namespace qv::exchange {

// Forward declarations are enough here because the holders keep the use cases through shared_ptr;
// the source file includes the definitions.
class GetFuturesOrdersUseCase;
class CancelFuturesOrderUseCase;
class GetFuturesPositionsUseCase;
class ClosePositionUseCase;

// The orders of `orders` that `filter` keeps (status compared lower-cased).
QList<FuturesOrderEntity> ordersMatching(const QList<FuturesOrderEntity>& orders, OrderStatusFilter filter);

// The state from construction until the first load starts.
struct FuturesOrdersInitial {
  bool operator==(const FuturesOrdersInitial&) const = default;
};
struct FuturesOrdersLoading {
  bool operator==(const FuturesOrdersLoading&) const = default;
};
// Carries the filter next to the orders, so a view can tell which selection produced the list,
// even an empty one.
struct FuturesOrdersLoaded {
  QList<FuturesOrderEntity> orders;  // those the filter keeps
  OrderStatusFilter filter = OrderStatusFilter::all;
  bool operator==(const FuturesOrdersLoaded&) const = default;
};
// Holds no orders, so cancel requests are ignored while this state lasts.
struct FuturesOrdersError {
  QString message;
  bool operator==(const FuturesOrdersError&) const = default;
};
using FuturesOrdersState =
    std::variant<FuturesOrdersInitial, FuturesOrdersLoading, FuturesOrdersLoaded, FuturesOrdersError>;

// Handled exactly like a refresh request: both pass through Loading and fetch again.
struct FuturesOrdersLoadRequested {
  bool operator==(const FuturesOrdersLoadRequested&) const = default;
};
struct FuturesOrdersRefreshRequested {
  bool operator==(const FuturesOrdersRefreshRequested&) const = default;
};
// Emits a new list only when one is loaded; otherwise the filter is just stored.
struct FuturesOrdersFilterChanged {
  OrderStatusFilter filter = OrderStatusFilter::all;
  bool operator==(const FuturesOrdersFilterChanged&) const = default;
};
// Ends in a reload on success and in the error state on failure.
struct FuturesOrderCancelRequested {
  QString orderId;
  bool operator==(const FuturesOrderCancelRequested&) const = default;
};
using FuturesOrdersEvent = std::variant<FuturesOrdersLoadRequested, FuturesOrdersRefreshRequested,
                                        FuturesOrdersFilterChanged, FuturesOrderCancelRequested>;

// Keeps the full fetched list apart from the filtered one in the state. Both load() and a filter
// change derive the visible orders through ordersMatching(), so the two paths select alike.
class FuturesOrdersBloc : public Bloc<FuturesOrdersEvent, FuturesOrdersState> {
 public:
  FuturesOrdersBloc(std::shared_ptr<GetFuturesOrdersUseCase> getOrders,
                    std::shared_ptr<CancelFuturesOrderUseCase> cancelOrder);
  ~FuturesOrdersBloc() override;

  // Can differ from the filter in the emitted state, for example when it was changed during a load
  // or after an error.
  OrderStatusFilter statusFilter() const { return filter_; }

 protected:
  QCoro::Task<void> handle(FuturesOrdersEvent event) override;

 private:
  // Uses the filter as it stands when the answer arrives for the final selection, not the one sent
  // with the request.
  QCoro::Task<void> load();

  std::shared_ptr<GetFuturesOrdersUseCase> getOrders_;
  std::shared_ptr<CancelFuturesOrderUseCase> cancelOrder_;
  OrderStatusFilter filter_ = OrderStatusFilter::all;
  // Replaced only by a successful load; a failed one leaves the earlier list here, though the
  // state shows the error.
  QList<FuturesOrderEntity> allOrders_;
};

struct FuturesPositionsInitial {
  bool operator==(const FuturesPositionsInitial&) const = default;
};
struct FuturesPositionsLoading {
  bool operator==(const FuturesPositionsLoading&) const = default;
};
// The list as fetched, with no filter applied.
struct FuturesPositionsLoaded {
  QList<FuturesPositionEntity> positions;
  bool operator==(const FuturesPositionsLoaded&) const = default;
};
struct FuturesPositionsError {
  QString message;
  bool operator==(const FuturesPositionsError&) const = default;
};
using FuturesPositionsState =
    std::variant<FuturesPositionsInitial, FuturesPositionsLoading, FuturesPositionsLoaded, FuturesPositionsError>;

struct FuturesPositionsLoadRequested {
  bool operator==(const FuturesPositionsLoadRequested&) const = default;
};
struct FuturesPositionsRefreshRequested {
  bool operator==(const FuturesPositionsRefreshRequested&) const = default;
};
// Ignored unless the positions are loaded.
struct FuturesPositionCloseRequested {
  QString positionId;
  bool operator==(const FuturesPositionCloseRequested&) const = default;
};
using FuturesPositionsEvent =
    std::variant<FuturesPositionsLoadRequested, FuturesPositionsRefreshRequested, FuturesPositionCloseRequested>;

// Holds nothing but its use cases, so the emitted state is the single place where the positions
// are found.
class FuturesPositionsBloc : public Bloc<FuturesPositionsEvent, FuturesPositionsState> {
 public:
  FuturesPositionsBloc(std::shared_ptr<GetFuturesPositionsUseCase> getPositions,
                       std::shared_ptr<ClosePositionUseCase> closePosition);
  ~FuturesPositionsBloc() override;

 protected:
  QCoro::Task<void> handle(FuturesPositionsEvent event) override;

 private:
  // Shared last step of every request that is carried out, including a successful close.
  QCoro::Task<void> load();

  std::shared_ptr<GetFuturesPositionsUseCase> getPositions_;
  std::shared_ptr<ClosePositionUseCase> closePosition_;
};

}  // namespace qv::exchange
