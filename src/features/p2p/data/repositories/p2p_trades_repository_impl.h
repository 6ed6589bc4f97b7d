#pragma once

#include <memory>

#include "features/p2p/domain/repositories/p2p_trades_repository.h"

namespace qv {
class NetworkInfo;
}

namespace qv::p2p {

class P2PRemoteDataSource;
class P2PLocalDataSource;

// A page of trades is asked as page offset / 20 + 1 (rounded down) of 20. A first
// page that reads is kept under "trades_list"; when the backend, the store or the
// reply fails on the first page, the kept answer is served instead. Otherwise,
// and always for a later page, the result is a ServerFailure with the first
// failure's text (offline: NetworkFailure). The trade calls need the network and
// map every failure to ServerFailure.
class P2PTradesRepositoryImpl : public P2PTradesRepository {
 public:
  P2PTradesRepositoryImpl(std::shared_ptr<P2PRemoteDataSource> remote, std::shared_ptr<P2PLocalDataSource> local,
                          std::shared_ptr<NetworkInfo> network);

  QCoro::Task<Result<P2PTradesResponse>> getTrades(int limit, int offset) override;
  QCoro::Task<Result<TradeActionAnswer>> initiateTrade(InitiateTradeParams params) override;
  QCoro::Task<Result<P2PTradeEntity>> getTradeById(QString id) override;
  QCoro::Task<Result<TradeActionAnswer>> tradeAction(QString id, QString action, std::optional<Json> body) override;

 private:
  std::shared_ptr<P2PRemoteDataSource> remote_;
  std::shared_ptr<P2PLocalDataSource> local_;
  std::shared_ptr<NetworkInfo> network_;
};

// The page that holds the trade at `offset`, 20 a page, from 1.
int tradesPageOf(int offset);

}  // namespace qv::p2p
