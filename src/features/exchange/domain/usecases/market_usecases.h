#pragma once
// The exchange market list's use cases. The filter use cases pick from the list
// on the client, with the market list's rules (market_filters.h).

#include <memory>

#include "core/usecases/usecase.h"
#include "features/exchange/domain/repositories/market_repository.h"

namespace qv::exchange {

using MarketList = QList<MarketDataEntity>;

class GetMarketsUseCase : public UseCase<MarketList, NoParams> {
 public:
  explicit GetMarketsUseCase(std::shared_ptr<MarketRepository> repository) : repository_(std::move(repository)) {}
  QCoro::Task<Result<MarketList>> call(NoParams) override { return repository_->getMarkets(); }

 private:
  std::shared_ptr<MarketRepository> repository_;
};

class GetRealtimeMarketsUseCase {
 public:
  explicit GetRealtimeMarketsUseCase(std::shared_ptr<MarketRepository> repository)
      : repository_(std::move(repository)) {}
  MarketListStream getRealtimeMarkets() { return repository_->getRealtimeMarkets(); }
  QCoro::Task<Result<void>> startRealtimeUpdates() { return repository_->startRealtimeUpdates(); }
  QCoro::Task<Result<void>> stopRealtimeUpdates() { return repository_->stopRealtimeUpdates(); }

 private:
  std::shared_ptr<MarketRepository> repository_;
};

// The markets that pass a rule, from the repository's list.
template <class Params>
class MarketPickUseCase : public UseCase<MarketList, Params> {
 public:
  using Rule = MarketList (*)(const MarketList& markets, const Params& params);
  QCoro::Task<Result<MarketList>> call(Params params) override;

 protected:
  MarketPickUseCase(std::shared_ptr<MarketRepository> repository, Rule rule)
      : repository_(std::move(repository)), rule_(rule) {}

 private:
  std::shared_ptr<MarketRepository> repository_;
  Rule rule_;
};

// Trending markets, value traded highest first.
class GetTrendingMarketsUseCase : public MarketPickUseCase<NoParams> {
 public:
  explicit GetTrendingMarketsUseCase(std::shared_ptr<MarketRepository> repository);
};

// Hot markets, absolute change highest first.
class GetHotMarketsUseCase : public MarketPickUseCase<NoParams> {
 public:
  explicit GetHotMarketsUseCase(std::shared_ptr<MarketRepository> repository);
};

// Markets with a change of 0 or more, highest first.
class GetGainersMarketsUseCase : public MarketPickUseCase<NoParams> {
 public:
  explicit GetGainersMarketsUseCase(std::shared_ptr<MarketRepository> repository);
};

// Markets with a change below 0, lowest first.
class GetLosersMarketsUseCase : public MarketPickUseCase<NoParams> {
 public:
  explicit GetLosersMarketsUseCase(std::shared_ptr<MarketRepository> repository);
};

// Markets that traded more than 1,000,000 of value, highest first.
class GetHighVolumeMarketsUseCase : public MarketPickUseCase<NoParams> {
 public:
  explicit GetHighVolumeMarketsUseCase(std::shared_ptr<MarketRepository> repository);
};

// Markets whose symbol or base currency holds the text (lower-cased), in list order.
class SearchMarketsUseCase : public MarketPickUseCase<QString> {
 public:
  explicit SearchMarketsUseCase(std::shared_ptr<MarketRepository> repository);
};

// The markets of one quote currency ("All" for every market), in list order.
class GetMarketsByCategoryUseCase : public MarketPickUseCase<QString> {
 public:
  explicit GetMarketsByCategoryUseCase(std::shared_ptr<MarketRepository> repository);
};

}  // namespace qv::exchange
