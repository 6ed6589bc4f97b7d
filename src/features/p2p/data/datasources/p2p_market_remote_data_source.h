#pragma once
// The P2P market overview's three REST calls. Every failure, of the request or
// of reading the answer, reaches the caller as a ServerException with its text.

#include <QCoro/QCoroTask>
#include <QList>
#include <memory>

#include "features/p2p/data/models/p2p_market_models.h"

namespace qv {
class ApiClient;
}

namespace qv::p2p {

inline const QString kP2PMarketStatsPath = QStringLiteral("/api/p2p/market/stats");
inline const QString kP2PMarketHighlightsPath = QStringLiteral("/api/p2p/market/highlight");
inline const QString kP2PMarketTopPath = QStringLiteral("/api/p2p/market/top");

class P2PMarketRemoteDataSource {
 public:
  virtual ~P2PMarketRemoteDataSource() = default;
  virtual QCoro::Task<P2PMarketStatsModel> getMarketStats() = 0;
  virtual QCoro::Task<QList<P2PMarketHighlightModel>> getMarketHighlights() = 0;
  virtual QCoro::Task<QList<P2PTopCryptoModel>> getTopCryptos() = 0;
};

class P2PMarketRemoteDataSourceImpl : public P2PMarketRemoteDataSource {
 public:
  explicit P2PMarketRemoteDataSourceImpl(std::shared_ptr<ApiClient> api);
  QCoro::Task<P2PMarketStatsModel> getMarketStats() override;
  QCoro::Task<QList<P2PMarketHighlightModel>> getMarketHighlights() override;
  QCoro::Task<QList<P2PTopCryptoModel>> getTopCryptos() override;

 private:
  std::shared_ptr<ApiClient> api_;
};

}  // namespace qv::p2p
