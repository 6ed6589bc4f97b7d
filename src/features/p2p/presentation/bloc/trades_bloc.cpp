/*
 * Fetches trades page by page by offset and publishes them as one growing list. The offset moves
 * on only after a page has arrived. The filter is applied to the answers and not sent with the
 * request, so paging counts unfiltered trades. Each fresh load raises the generation, which makes
 * an older load or a pending load-more drop its answer.
 */
#include "features/p2p/presentation/bloc/trades_bloc.h"

namespace qv::p2p {

// The holder lives until its handlers finish (destroyWhenIdle), so members are
// safe to read after a wait. Tasks are named before each wait: g++ 12
// mis-destroys temporaries inside a co_await expression.

TradesBloc::TradesBloc(std::shared_ptr<GetTradesUseCase> getTrades)
    : Bloc(TradesInitial{}), getTrades_(std::move(getTrades)) {}

QCoro::Task<void> TradesBloc::handle(TradesEvent event) {
  if (std::holds_alternative<TradesLoadMoreRequested>(event)) {
    auto more = loadMore();
    co_await std::move(more);
    co_return;
  }
  // A plain request keeps the current filter. A changed one needs a new fetch, because the groups
  // it hid were emptied in the state.
  if (const auto* changed = std::get_if<TradesFilterChanged>(&event)) filter_ = changed->filter;
  auto loading = load();
  co_await std::move(loading);
}

QCoro::Task<void> TradesBloc::load() {
  const int generation = ++generation_;
  offset_ = 0;
  hasMore_ = true;
  // A load-more overtaken by this load returns before it clears the flag itself, so it is cleared
  // here.
  loadingMore_ = false;
  emitState(TradesLoading{});
  auto request = getTrades_->call({kTradesPageSize, offset_});
  Result<P2PTradesResponse> page = co_await std::move(request);
  if (generation != generation_) co_return;
  if (!page) {
    emitState(TradesError{page.error()});
    co_return;
  }
  offset_ += kTradesPageSize;
  // Counted before filtering: with pages of 20, a full page may have a successor even if the
  // filter leaves 3 of its trades, while 13 means the end.
  hasMore_ = page->tradeCount() >= kTradesPageSize;
  emitState(TradesLoaded{filtered(std::move(*page)), hasMore_});
}

QCoro::Task<void> TradesBloc::loadMore() {
  const auto* loaded = std::get_if<TradesLoaded>(&state());
  if (!loaded || !hasMore_ || loadingMore_) co_return;
  // A copy, because the emit below replaces the state that `loaded` points into.
  const P2PTradesResponse shown = loaded->response;
  const int generation = generation_;
  loadingMore_ = true;
  emitState(TradesLoaded{shown, false});
  auto request = getTrades_->call({kTradesPageSize, offset_});
  Result<P2PTradesResponse> page = co_await std::move(request);
  if (generation != generation_) co_return;
  loadingMore_ = false;
  if (!page) {
    // Only the shown flag is false; hasMore_ and offset_ are unchanged, so another load-more asks
    // for this page again.
    emitState(TradesLoaded{shown, false});
    co_return;
  }
  offset_ += kTradesPageSize;
  hasMore_ = page->tradeCount() >= kTradesPageSize;
  P2PTradesResponse merged = shown;
  const P2PTradesResponse added = filtered(std::move(*page));
  for (size_t g = 0; g < merged.groups.size(); ++g) merged.groups[g].append(added.groups[g]);
  emitState(TradesLoaded{std::move(merged), hasMore_});
}

// Groups are addressed by their TradeStatusGroup value, so the others are emptied and not removed,
// which keeps positions aligned when pages are merged.
P2PTradesResponse TradesBloc::filtered(P2PTradesResponse response) const {
  if (!filter_) return response;
  for (size_t g = 0; g < response.groups.size(); ++g)
    if (static_cast<TradeStatusGroup>(g) != *filter_) response.groups[g].clear();
  return response;
}

}  // namespace qv::p2p
