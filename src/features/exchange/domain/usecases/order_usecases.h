#pragma once
// The spot trading page's use cases: the order layer's three, the market list
// for the pair selector, and the market socket's order books and connection.

#include <QObject>
#include <memory>

#include "core/usecases/usecase.h"
#include "features/exchange/data/services/market_socket_records.h"
#include "features/exchange/domain/entities/market_entities.h"
#include "features/exchange/domain/repositories/order_repository.h"

namespace qv::exchange {

class MarketRepository;
class TradingWebSocketService;

class PlaceOrderUseCase : public UseCase<OrderEntity, PlaceOrderParams> {
 public:
  explicit PlaceOrderUseCase(std::shared_ptr<OrderRepository> repository) : repository_(std::move(repository)) {}
  QCoro::Task<Result<OrderEntity>> call(PlaceOrderParams params) override;

 private:
  std::shared_ptr<OrderRepository> repository_;
};

class GetOpenOrdersUseCase : public UseCase<QList<OrderEntity>, OrderListParams> {
 public:
  explicit GetOpenOrdersUseCase(std::shared_ptr<OrderRepository> repository) : repository_(std::move(repository)) {}
  QCoro::Task<Result<QList<OrderEntity>>> call(OrderListParams params) override;

 private:
  std::shared_ptr<OrderRepository> repository_;
};

class GetOrderHistoryUseCase : public UseCase<QList<OrderEntity>, OrderListParams> {
 public:
  explicit GetOrderHistoryUseCase(std::shared_ptr<OrderRepository> repository) : repository_(std::move(repository)) {}
  QCoro::Task<Result<QList<OrderEntity>>> call(OrderListParams params) override;

 private:
  std::shared_ptr<OrderRepository> repository_;
};

// The market list as the market repository answers it.
class GetTradingMarketsUseCase : public UseCase<QList<MarketDataEntity>, NoParams> {
 public:
  explicit GetTradingMarketsUseCase(std::shared_ptr<MarketRepository> repository)
      : repository_(std::move(repository)) {}
  QCoro::Task<Result<QList<MarketDataEntity>>> call(NoParams) override;

 private:
  std::shared_ptr<MarketRepository> repository_;
};

// The market socket's order books, re-emitted while the feed lives. The socket
// carries one pair's book at a time: the pair it follows.
class RealtimeOrderBookFeed : public QObject {
  Q_OBJECT
 public:
  explicit RealtimeOrderBookFeed(TradingWebSocketService& socket);

 signals:
  void book(const qv::exchange::OrderBookData& book);
};

class GetRealtimeOrderbookUseCase {
 public:
  explicit GetRealtimeOrderbookUseCase(std::shared_ptr<TradingWebSocketService> socket) : socket_(std::move(socket)) {}
  std::unique_ptr<RealtimeOrderBookFeed> call() const;
  // Moves the socket's feeds to `symbol` unless it follows that pair already; only
  // the subscription messages change, never the address. A failure is a NetworkFailure.
  QCoro::Task<Result<void>> followSymbol(QString symbol) const;

 private:
  std::shared_ptr<TradingWebSocketService> socket_;
};

// Connects the market socket for a pair (or moves it there when connected).
class ConnectTradingWebSocketUseCase : public UseCase<void, QString> {
 public:
  explicit ConnectTradingWebSocketUseCase(std::shared_ptr<TradingWebSocketService> socket)
      : socket_(std::move(socket)) {}
  QCoro::Task<Result<void>> call(QString symbol) override;

 private:
  std::shared_ptr<TradingWebSocketService> socket_;
};

}  // namespace qv::exchange
