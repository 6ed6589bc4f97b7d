/*
 * Loads the three parts of the market overview side by side and publishes them as a single state.
 * An event enters through handle, which either runs load or queues a fresh request; load then
 * moves from loading to one error or to the complete result, so a partial overview is not emitted.
 */
#include "features/p2p/presentation/bloc/p2p_market_bloc.h"

namespace qv::p2p {

namespace {

// Gives results of different value types one common form, so that load can check them in a single
// loop. A successful result gives an empty optional.
template <class T>
std::optional<Failure> marketFailureOf(const Result<T>& result) {
  return result ? std::nullopt : std::optional<Failure>(result.error());
}

}  // namespace

// The holder lives until its handlers finish (destroyWhenIdle), so members are
// safe to read after a wait.

P2PMarketBloc::P2PMarketBloc(std::shared_ptr<GetP2PMarketStatsUseCase> stats,
                             std::shared_ptr<GetP2PMarketHighlightsUseCase> highlights,
                             std::shared_ptr<GetP2PTopCryptosUseCase> topCryptos)
    : Bloc(P2PMarketInitial{}),
      stats_(std::move(stats)),
      highlights_(std::move(highlights)),
      topCryptos_(std::move(topCryptos)) {}

QCoro::Task<void> P2PMarketBloc::handle(P2PMarketEvent event) {
  if (std::holds_alternative<P2PMarketRequested>(event))
    co_await load();
  else
    add(P2PMarketRequested{});
}

QCoro::Task<void> P2PMarketBloc::load() {
  emitState(P2PMarketLoading{});
  // All three requests go out before any answer is awaited.
  auto statsTask = stats_->call(NoParams{});
  auto highlightsTask = highlights_->call(NoParams{});
  auto topTask = topCryptos_->call(NoParams{});
  const Result<P2PMarketStatsEntity> stats = co_await std::move(statsTask);
  const Result<QList<P2PMarketHighlightEntity>> highlights = co_await std::move(highlightsTask);
  const Result<QList<P2PTopCryptoEntity>> top = co_await std::move(topTask);
  // The list order decides which failure is shown: if highlights and top currencies both fail, the
  // one from highlights is emitted.
  for (const std::optional<Failure>& failure :
       {marketFailureOf(stats), marketFailureOf(highlights), marketFailureOf(top)}) {
    if (!failure) continue;
    emitState(P2PMarketError{*failure});
    co_return;
  }
  // Dereferencing is valid here because the loop has already returned on a failure in any of the
  // three results.
  emitState(P2PMarketLoaded{*stats, *highlights, *top});
}

}  // namespace qv::p2p
