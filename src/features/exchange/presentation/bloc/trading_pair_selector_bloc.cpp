/*
 * Maintains the list of selectable pairs and the filtered view of it. Loading converts the markets
 * into pairs, derives the categories and resets the filter; live lists then replace the pairs
 * while keeping the user's filter. Search, category and favourite events change a copy of the
 * loaded state, and visible() recomputes the filtered pairs from the full list. The favourites are
 * kept in a set outside the state, so they can be applied again to newly received markets.
 */
#include "features/exchange/presentation/bloc/trading_pair_selector_bloc.h"

#include <algorithm>

#include "core/json/json_reader.h"
#include "features/exchange/domain/usecases/market_filters.h"
#include "features/exchange/domain/usecases/market_usecases.h"

namespace qv::exchange {

// The holder lives until its handlers finish (destroyWhenIdle), so members are
// safe to read after a wait.

QStringList tradingPairCategories(const QList<MarketDataEntity>& markets) {
  // At most 3 + 5 = 8 entries; with only two quote currencies mid() returns both and the result
  // has five.
  QStringList out{kAllCategories, kFavoritesCategory, kRecentCategory};
  out.append(quoteCurrenciesByCount(markets).mid(0, kMaxPairQuoteCategories));
  return out;
}

// The swapped arguments make the order descending, and the stable sort keeps ties in place: values
// 5, 9, 5 become 9, 5, 5 with the two fives in their former order. The list is taken by value, so
// the caller's own order is untouched.
QList<TradingPairEntity> byPairVolume(QList<TradingPairEntity> pairs) {
  std::stable_sort(pairs.begin(), pairs.end(), [](const TradingPairEntity& a, const TradingPairEntity& b) {
    return json::numberLess(b.valueTraded(), a.valueTraded());
  });
  return pairs;
}

TradingPairSelectorBloc::TradingPairSelectorBloc(std::shared_ptr<GetMarketsUseCase> getMarkets,
                                                 std::shared_ptr<GetRealtimeMarketsUseCase> realtimeMarkets)
    : Bloc(TradingPairSelectorInitial{}),
      getMarkets_(std::move(getMarkets)),
      realtimeMarkets_(std::move(realtimeMarkets)),
      selectedCategory_(kAllCategories),
      categories_{kAllCategories} {}

void TradingPairSelectorBloc::onClosed() {
  // Counted as a running handler, so the holder outlives the stop.
  start(stopRealtime());
}

// Load, start, stop and live data are handled in any state. Search, category and favourite changes
// need a loaded list and are dropped without one.
QCoro::Task<void> TradingPairSelectorBloc::handle(TradingPairSelectorEvent event) {
  if (std::holds_alternative<TradingPairSelectorLoadRequested>(event)) {
    co_await load();
  } else if (std::holds_alternative<TradingPairSelectorStartRealtime>(event)) {
    co_await startRealtime();
  } else if (std::holds_alternative<TradingPairSelectorStopRealtime>(event)) {
    co_await stopRealtime();
  } else if (const auto* data = std::get_if<TradingPairSelectorRealtimeDataReceived>(&event)) {
    // Stored even when no list is loaded, so allPairs() reflects the latest data; only a loaded
    // state is published again.
    allPairs_ = convert(data->markets);
    if (const auto* loaded = std::get_if<TradingPairSelectorLoaded>(&state())) {
      TradingPairSelectorLoaded next = *loaded;
      next.allPairs = allPairs_;
      // Filters with the query and category of the current state, so a live update does not undo
      // what the user typed or picked.
      next.filteredPairs = visible(allPairs_, next.searchQuery, next.selectedCategory);
      next.isRealtime = true;
      emitState(std::move(next));
    }
  } else if (const auto* loaded = std::get_if<TradingPairSelectorLoaded>(&state())) {
    TradingPairSelectorLoaded next = *loaded;
    if (const auto* search = std::get_if<TradingPairSelectorSearchChanged>(&event)) {
      searchQuery_ = search->query;
      next.searchQuery = search->query;
    } else if (const auto* category = std::get_if<TradingPairSelectorCategoryChanged>(&event)) {
      selectedCategory_ = category->category;
      next.selectedCategory = category->category;
    } else if (const auto* favorite = std::get_if<TradingPairSelectorFavoriteToggled>(&event)) {
      // remove() returns false when the symbol was not in the set, which makes this a toggle.
      if (!favorites_.remove(favorite->symbol)) favorites_.insert(favorite->symbol);
      // The marks are copies held in the pairs, so both the member list and the list in the state
      // must be refreshed from the set.
      for (TradingPairEntity& pair : allPairs_) pair.isFavorite = favorites_.contains(pair.marketData.market.symbol);
      for (TradingPairEntity& pair : next.allPairs)
        pair.isFavorite = favorites_.contains(pair.marketData.market.symbol);
    }
    // Always filtered from the full list: a shorter query has to bring pairs back, and a pair that
    // loses its mark leaves the "Favorites" view at once.
    next.filteredPairs = visible(next.allPairs, next.searchQuery, next.selectedCategory);
    emitState(std::move(next));
  }
}

QCoro::Task<void> TradingPairSelectorBloc::load() {
  emitState(TradingPairSelectorLoading{});
  auto task = getMarkets_->call(NoParams{});
  const Result<QList<MarketDataEntity>> markets = co_await std::move(task);
  if (!markets) {
    // The error replaces the state, while the pairs and categories held in members stay as they
    // were.
    emitState(TradingPairSelectorError{markets.error()});
    co_return;
  }
  allPairs_ = convert(*markets);
  categories_ = tradingPairCategories(*markets);
  // A successful load starts with an empty search and "All". Favourites are not reset, since
  // convert() has just marked the new pairs from the set.
  searchQuery_.clear();
  selectedCategory_ = kAllCategories;
  // With nothing to narrow, sorting alone gives the filtered list. The live flag starts false and
  // is set by the next live list.
  emitState(
      TradingPairSelectorLoaded{allPairs_, byPairVolume(allPairs_), categories_, QString(), kAllCategories, false});
}

QCoro::Task<void> TradingPairSelectorBloc::startRealtime() {
  auto task = realtimeMarkets_->startRealtimeUpdates();
  const Result<void> started = co_await std::move(task);
  if (!started || isClosed()) co_return;  // a failed start is shown to nobody
  // Drops the subscription of an earlier start; otherwise each live list would be added as an
  // event twice.
  QObject::disconnect(liveSubscription_);
  liveSubscription_ = realtimeMarkets_->getRealtimeMarkets().listen(
      this, [this](const QList<MarketDataEntity>& list) { add(TradingPairSelectorRealtimeDataReceived{list}); });
}

// Disconnects before the wait, so no further list is taken in while the service is stopping.
// Without a running subscription the disconnect does nothing, and the stop request is still made.
QCoro::Task<void> TradingPairSelectorBloc::stopRealtime() {
  QObject::disconnect(liveSubscription_);
  liveSubscription_ = {};
  auto task = realtimeMarkets_->stopRealtimeUpdates();
  co_await std::move(task);
}

// Keeps the order of the markets; sorting is left to byPairVolume().
QList<TradingPairEntity> TradingPairSelectorBloc::convert(const QList<MarketDataEntity>& markets) const {
  QList<TradingPairEntity> pairs;
  pairs.reserve(markets.size());
  for (const MarketDataEntity& m : markets)
    pairs.append({m, favorites_.contains(m.market.symbol), recents_.contains(m.market.symbol)});
  return pairs;
}

QList<TradingPairEntity> TradingPairSelectorBloc::visible(const QList<TradingPairEntity>& pairs, const QString& query,
                                                          const QString& category) const {
  QList<TradingPairEntity> out;
  for (const TradingPairEntity& pair : pairs) {
    if (!matchesMarketSearch(pair.marketData, query)) continue;
    // The condition is true for pairs to skip. The two mark categories test the pair's own flags;
    // other names, "All" included, are decided by inMarketCategory().
    if (category == kFavoritesCategory ? !pair.isFavorite
        : category == kRecentCategory  ? !pair.isRecent
                                       : !inMarketCategory(pair.marketData, category))
      continue;
    out.append(pair);
  }
  return byPairVolume(std::move(out));
}

}  // namespace qv::exchange
