/*
 * Every market pick runs the same path: fetch the full list from the repository, then apply one
 * rule from the market filters to it. The constructors differ only in the rule they give the
 * shared base, MarketPickUseCase. Filtering is done afresh on each call, with no list kept between
 * calls.
 */
#include "features/exchange/domain/usecases/market_usecases.h"

#include "features/exchange/domain/usecases/market_filters.h"

namespace qv::exchange {

template <class Params>
QCoro::Task<Result<MarketList>> MarketPickUseCase<Params>::call(Params params) {
  // `rule_` is a member, so reading it after the wait could touch a destroyed object; the copy
  // lives in the coroutine, as does `params`.
  const Rule rule = rule_;  // read before the wait: the use case may be gone after it
  auto fetch = repository_->getMarkets();
  const Result<MarketList> markets = co_await std::move(fetch);
  // A failed fetch is passed on and the rule never runs, so an empty list means that nothing
  // matched.
  if (!markets) co_return fail(markets.error());
  co_return rule(*markets, params);
}

// The template's body is visible only in this file, so each Params type in use must be
// instantiated here; a new one needs its own line or linking fails.
template class MarketPickUseCase<NoParams>;
template class MarketPickUseCase<QString>;

// The lambda fits a one-argument filter to the rule's two-argument form by ignoring the params.
GetTrendingMarketsUseCase::GetTrendingMarketsUseCase(std::shared_ptr<MarketRepository> repository)
    : MarketPickUseCase(std::move(repository),
                        [](const MarketList& markets, const NoParams&) { return trendingMarkets(markets); }) {}

GetHotMarketsUseCase::GetHotMarketsUseCase(std::shared_ptr<MarketRepository> repository)
    : MarketPickUseCase(std::move(repository),
                        [](const MarketList& markets, const NoParams&) { return hotMarkets(markets); }) {}

GetGainersMarketsUseCase::GetGainersMarketsUseCase(std::shared_ptr<MarketRepository> repository)
    : MarketPickUseCase(std::move(repository),
                        [](const MarketList& markets, const NoParams&) { return gainerMarkets(markets); }) {}

GetLosersMarketsUseCase::GetLosersMarketsUseCase(std::shared_ptr<MarketRepository> repository)
    : MarketPickUseCase(std::move(repository),
                        [](const MarketList& markets, const NoParams&) { return loserMarkets(markets); }) {}

GetHighVolumeMarketsUseCase::GetHighVolumeMarketsUseCase(std::shared_ptr<MarketRepository> repository)
    : MarketPickUseCase(std::move(repository),
                        [](const MarketList& markets, const NoParams&) { return highVolumeMarkets(markets); }) {}

// Here the params are the search text, and an empty one returns the whole list.
SearchMarketsUseCase::SearchMarketsUseCase(std::shared_ptr<MarketRepository> repository)
    : MarketPickUseCase(std::move(repository),
                        [](const MarketList& markets, const QString& text) { return searchMarkets(markets, text); }) {}

GetMarketsByCategoryUseCase::GetMarketsByCategoryUseCase(std::shared_ptr<MarketRepository> repository)
    : MarketPickUseCase(std::move(repository), [](const MarketList& markets, const QString& text) {
        // The text is a quote currency such as "USDT", or "All" for every market.
        return marketsInCategory(markets, text);
      }) {}

}  // namespace qv::exchange
