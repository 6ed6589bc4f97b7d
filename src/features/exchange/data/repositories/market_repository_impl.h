#pragma once

#include <memory>

#include "features/exchange/domain/repositories/market_repository.h"

namespace qv::exchange {

class ChartService;

// The market list service's list as either-values. A list already held, of any
// age, is answered without a fetch; only an empty service fetches. Each answer
// seeds the price series of its symbols. Keeps no state of its own; starting and
// stopping live updates does nothing.
class MarketRepositoryImpl : public MarketRepository {
 public:
  MarketRepositoryImpl(std::shared_ptr<ChartService> charts, std::shared_ptr<MarketService> markets)
      : charts_(std::move(charts)), markets_(std::move(markets)) {}

  // ServerFailure "No market data available" for an empty list, "Failed to fetch
  // markets: <error>" for a failed fetch.
  QCoro::Task<Result<QList<MarketDataEntity>>> getMarkets() override;
  MarketListStream getRealtimeMarkets() override { return MarketListStream(markets_); }
  QCoro::Task<Result<void>> startRealtimeUpdates() override;
  QCoro::Task<Result<void>> stopRealtimeUpdates() override;

 private:
  std::shared_ptr<ChartService> charts_;
  std::shared_ptr<MarketService> markets_;
};

}  // namespace qv::exchange
