/*
 * Keeps the market list with its filter, search text and category, and shows the markets that pass
 * all three. Lists come from the service's cache, from the use case or from the service's stream;
 * the first two go through showList(), the stream through receive(). Selection events change one
 * criterion and then filter the loaded list again without fetching.
 */
#include "features/exchange/presentation/bloc/market_bloc.h"

#include "core/errors/exception_text.h"
#include "features/exchange/data/services/market_service.h"
#include "features/exchange/domain/usecases/market_filters.h"

namespace qv::exchange {

// The holder lives until its handlers finish (destroyWhenIdle), so members are
// safe to read after a wait.

MarketBloc::MarketBloc(std::shared_ptr<GetMarketsUseCase> getMarkets, std::shared_ptr<MarketService> markets)
    : Bloc(MarketInitial{}),
      getMarkets_(std::move(getMarkets)),
      marketService_(std::move(markets)),
      selectedFilter_(kAllMarketsFilter),
      selectedCategory_(kAllCategories),
      categories_{kAllCategories} {}

// Ends both subscriptions, the one made by the first load and the one made for realtime.
void MarketBloc::onClosed() {
  QObject::disconnect(listSubscription_);
  QObject::disconnect(realtimeSubscription_);
}

QMetaObject::Connection MarketBloc::followList() {
  // Queued: a list reaches the holder as an event after the publisher's own work.
  return QObject::connect(
      marketService_.get(), &MarketService::marketsStream, this,
      [this](const QList<MarketDataEntity>& list) {
        // Empty lists are dropped, so they never clear the markets on display.
        if (!list.isEmpty()) add(MarketRealtimeDataReceived{list});
      },
      Qt::QueuedConnection);
}

QCoro::Task<void> MarketBloc::handle(MarketEvent event) {
  if (std::holds_alternative<MarketLoadRequested>(event)) {
    co_await load();
  } else if (std::holds_alternative<MarketRefreshRequested>(event)) {
    co_await refresh();
  } else if (const auto* filter = std::get_if<MarketFilterChanged>(&event)) {
    // Each of the three selections is stored even before a list is loaded, and showList() applies
    // it later.
    selectedFilter_ = filter->filter;
    reshow();
  } else if (const auto* search = std::get_if<MarketSearchRequested>(&event)) {
    searchText_ = search->query;
    reshow();
  } else if (const auto* category = std::get_if<MarketCategoryChanged>(&event)) {
    selectedCategory_ = category->category;
    reshow();
  } else if (std::holds_alternative<MarketStartRealtimeRequested>(event)) {
    startRealtime();
  } else if (std::holds_alternative<MarketStopRealtimeRequested>(event)) {
    QObject::disconnect(realtimeSubscription_);
    realtimeSubscription_ = {};
  } else if (const auto* data = std::get_if<MarketRealtimeDataReceived>(&event)) {
    receive(data->markets);
  } else if (const auto* status = std::get_if<MarketConnectionStatusChanged>(&event)) {
    // A status that arrives before a list is loaded is dropped, since only the Loaded state can
    // carry it.
    if (const auto* loaded = std::get_if<MarketLoaded>(&state())) {
      MarketLoaded next = *loaded;
      next.connectionStatus = status->status;
      emitState(std::move(next));
    }
  }
}

QCoro::Task<void> MarketBloc::load() {
  // The check keeps repeated loads from adding a second list subscription. It comes before the
  // cache lookup, so the list is followed even when the cache answers.
  if (!listSubscription_) listSubscription_ = followList();
  const QList<MarketDataEntity> cached = marketService_->cachedMarkets();
  if (!cached.isEmpty()) {
    // With cached markets there is neither a Loading state nor a request; a refresh is what forces
    // a fetch.
    showList(cached);
    co_return;
  }
  emitState(MarketLoading{});
  co_await fetchAndShow();
}

QCoro::Task<void> MarketBloc::refresh() {
  if (const auto* loaded = std::get_if<MarketLoaded>(&state())) {
    MarketLoaded next = *loaded;
    // The old list stays visible and is only marked as refreshing. From any other state, nothing
    // is emitted until the fetch ends.
    next.isRefreshing = true;
    emitState(std::move(next));
  }
  co_await fetchAndShow();
}

QCoro::Task<void> MarketBloc::fetchAndShow() {
  // Stays empty only if the call throws, which separates an exception from a failure the use case
  // returns.
  std::optional<Result<QList<MarketDataEntity>>> answer;
  QString thrown;
  try {
    auto task = getMarkets_->call(NoParams{});
    answer = co_await std::move(task);
  } catch (const std::exception& e) {
    thrown = errorMessageText(e);
  } catch (...) {
    thrown = QStringLiteral("Unknown error");
  }
  if (!answer) {
    // A thrown error has no failure object, so one is built from its text; a returned failure is
    // passed on unchanged below.
    emitState(MarketError{ServerFailure(QStringLiteral("Failed to load markets: ") + thrown)});
    co_return;
  }
  if (!*answer) {
    emitState(MarketError{answer->error()});
    co_return;
  }
  showList(**answer);
}

void MarketBloc::showList(const QList<MarketDataEntity>& list) {
  markets_ = list;
  categories_ = marketCategories(list);
  // Built from scratch and not copied from the previous state, so that state's flags and
  // connection status are not carried over.
  emitState(MarketLoaded{list, visible(list), categories_, false, false, std::nullopt});
}

void MarketBloc::startRealtime() {
  // Starting twice replaces the earlier realtime subscription. The one made by load() is separate
  // and stays.
  QObject::disconnect(realtimeSubscription_);
  realtimeSubscription_ = followList();
  if (const auto* loaded = std::get_if<MarketLoaded>(&state())) {
    MarketLoaded next = *loaded;
    // Set as soon as the subscription is made, without waiting for a first list.
    next.connectionStatus = WebSocketConnectionStatus::connected;
    emitState(std::move(next));
  }
}

// Outside the Loaded state the list is stored but not shown. Otherwise the state is copied, so
// fields not set here, such as the connection status, are kept.
void MarketBloc::receive(const QList<MarketDataEntity>& list) {
  markets_ = list;
  categories_ = marketCategories(list);
  if (const auto* loaded = std::get_if<MarketLoaded>(&state())) {
    MarketLoaded next = *loaded;
    next.markets = list;
    // The user's filter, search and category are applied to every incoming list, so a realtime
    // update does not reset the selection.
    next.filteredMarkets = visible(list);
    next.availableCategories = categories_;
    next.isRealtime = true;
    emitState(std::move(next));
  }
}

// Applies the market filter first, then keeps the markets matching both search and category, in
// the order the filter returned them. The stored selections are only read, so the same input and
// selections give the same result.
QList<MarketDataEntity> MarketBloc::visible(const QList<MarketDataEntity>& markets) const {
  QList<MarketDataEntity> out;
  for (const MarketDataEntity& m : applyMarketFilter(markets, selectedFilter_)) {
    if (matchesMarketSearch(m, searchText_) && inMarketCategory(m, selectedCategory_)) out.append(m);
  }
  return out;
}

void MarketBloc::reshow() {
  if (const auto* loaded = std::get_if<MarketLoaded>(&state())) {
    MarketLoaded next = *loaded;
    // Starts from the full list in the state, not from the filtered one, so loosening a criterion
    // brings markets back.
    next.filteredMarkets = visible(loaded->markets);
    emitState(std::move(next));
  }
}

}  // namespace qv::exchange
