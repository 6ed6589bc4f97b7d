#pragma once
// The exchange market list through ApiClient (with the session headers and host
// failover, unlike the market list service's own plain request). Errors are the
// client's AppException family; a body without a list is a FormatException.

#include <QCoro/QCoroTask>
#include <QList>
#include <memory>

#include "features/exchange/data/models/market_model.h"

namespace qv {
class ApiClient;
}  // namespace qv

namespace qv::exchange {

class MarketRemoteDataSource {
 public:
  virtual ~MarketRemoteDataSource() = default;
  virtual QCoro::Task<QList<MarketModel>> getMarkets() = 0;
};

class MarketRemoteDataSourceImpl : public MarketRemoteDataSource {
 public:
  static constexpr const char* kPath = "/api/exchange/market";

  explicit MarketRemoteDataSourceImpl(std::shared_ptr<ApiClient> api) : api_(std::move(api)) {}
  QCoro::Task<QList<MarketModel>> getMarkets() override;

 private:
  std::shared_ptr<ApiClient> api_;
};

}  // namespace qv::exchange
