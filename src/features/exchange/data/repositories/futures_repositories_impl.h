/*
 * Pairs each futures repository interface with a remote source and the network object it is called
 * through. All three classes have the same shape: the constructor moves in two shared pointers,
 * and the overrides return tasks that yield a Result. They share no state with one another beyond
 * whatever objects the creator passes to more than one of them.
 */
#pragma once
// The futures repositories: the connectivity check, then the source; a
// ServerException gives ServerFailure, anything else UnknownFailure (the
// not-available failure among them).

#include <memory>

#include "features/exchange/domain/repositories/futures_repositories.h"

namespace qv {
// A forward declaration is enough because a shared_ptr member may point to an incomplete type;
// calling into the object needs the full header, which the .cpp includes.
class NetworkInfo;
}

namespace qv::exchange {

class FuturesMarketRemoteDataSource;
class FuturesOrderRemoteDataSource;
class FuturesPositionRemoteDataSource;

class FuturesMarketRepositoryImpl : public FuturesMarketRepository {
 public:
  FuturesMarketRepositoryImpl(std::shared_ptr<FuturesMarketRemoteDataSource> remote,
                              std::shared_ptr<NetworkInfo> network)
      : remote_(std::move(remote)), network_(std::move(network)) {}
  // The markets in the order received; a market whose metadata does not read fails the list.
  QCoro::Task<Result<QList<FuturesMarketEntity>>> getFuturesMarkets() override;

 private:
  // Shared ownership lets a running call hold its own copy of the source, so the source can
  // outlive this repository until that call ends.
  std::shared_ptr<FuturesMarketRemoteDataSource> remote_;
  std::shared_ptr<NetworkInfo> network_;
};

class FuturesOrderRepositoryImpl : public FuturesOrderRepository {
 public:
  FuturesOrderRepositoryImpl(std::shared_ptr<FuturesOrderRemoteDataSource> remote, std::shared_ptr<NetworkInfo> network)
      : remote_(std::move(remote)), network_(std::move(network)) {}
  // Params are taken by value because a coroutine keeps its by-value parameters in its frame,
  // where they survive suspension; a reference could dangle once the caller moves on.
  QCoro::Task<Result<FuturesOrderEntity>> placeOrder(PlaceFuturesOrderParams params) override;
  QCoro::Task<Result<QList<FuturesOrderEntity>>> getOrders(GetFuturesOrdersParams params) override;
  QCoro::Task<Result<void>> cancelOrder(CancelFuturesOrderParams params) override;

 private:
  std::shared_ptr<FuturesOrderRemoteDataSource> remote_;
  std::shared_ptr<NetworkInfo> network_;
};

class FuturesPositionRepositoryImpl : public FuturesPositionRepository {
 public:
  FuturesPositionRepositoryImpl(std::shared_ptr<FuturesPositionRemoteDataSource> remote,
                                std::shared_ptr<NetworkInfo> network)
      : remote_(std::move(remote)), network_(std::move(network)) {}
  QCoro::Task<Result<QList<FuturesPositionEntity>>> getPositions(GetFuturesPositionsParams params) override;
  QCoro::Task<Result<void>> closePosition(ClosePositionParams params) override;
  QCoro::Task<Result<void>> changeLeverage(ChangeLeverageParams params) override;

 private:
  std::shared_ptr<FuturesPositionRemoteDataSource> remote_;
  std::shared_ptr<NetworkInfo> network_;
};

}  // namespace qv::exchange
