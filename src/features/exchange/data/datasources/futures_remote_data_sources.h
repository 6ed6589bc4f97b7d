/*
 * Declares one abstract source for each futures area, with an implementation built on a shared
 * ApiClient. Callers can depend on the abstract classes and be given another implementation.
 * Results come back as tasks, so failures reach the caller on awaiting them. Only the market
 * source sends a request; the others share its shape but end in an exception.
 */
#pragma once
// The futures section at the backend. The market list is GET
// "/api/futures/market" through ApiClient (its AppException family and the
// records' json::TypeError propagate unchanged). The backend defines no futures
// order, position or chart call, so those sources throw NotAvailableException
// for every operation: callers get the not-available failure, never an empty success.

#include <QCoro/QCoroTask>
#include <QList>
#include <memory>

#include "features/exchange/data/models/futures_market_model.h"
#include "features/exchange/domain/entities/chart_entities.h"
#include "features/exchange/domain/entities/futures_entities.h"

namespace qv {
// A declaration is enough here, because a shared_ptr can hold and release a type that is
// incomplete at that point. The source file that calls the client includes its full header.
class ApiClient;
}  // namespace qv

namespace qv::exchange {

class FuturesMarketRemoteDataSource {
 public:
  // Virtual so that deleting an implementation through this base also releases its client.
  virtual ~FuturesMarketRemoteDataSource() = default;
  // Gives wire models, in contrast to the order and position sources, which are declared in domain
  // entities.
  virtual QCoro::Task<QList<FuturesMarketModel>> getFuturesMarkets() = 0;
};

class FuturesMarketRemoteDataSourceImpl : public FuturesMarketRemoteDataSource {
 public:
  // Inline static gives the whole program a single copy although the header is included in several
  // places.
  static inline const QString kPath = QStringLiteral("/api/futures/market");

  explicit FuturesMarketRemoteDataSourceImpl(std::shared_ptr<ApiClient> api) : api_(std::move(api)) {}
  QCoro::Task<QList<FuturesMarketModel>> getFuturesMarkets() override;

 private:
  // Shared ownership lets getFuturesMarkets take its own copy before it waits.
  std::shared_ptr<ApiClient> api_;
};

class FuturesOrderRemoteDataSource {
 public:
  virtual ~FuturesOrderRemoteDataSource() = default;
  // Parameters are taken by value throughout these sources: a coroutine can outlive the caller's
  // arguments, and a reference could dangle after a wait.
  virtual QCoro::Task<FuturesOrderEntity> placeOrder(PlaceFuturesOrderParams params) = 0;
  virtual QCoro::Task<QList<FuturesOrderEntity>> getOrders(GetFuturesOrdersParams params) = 0;
  // A void task has no result to inspect; a failure shows only as an exception on awaiting it, so
  // the task should not be dropped.
  virtual QCoro::Task<void> cancelOrder(CancelFuturesOrderParams params) = 0;
};

class FuturesOrderRemoteDataSourceImpl : public FuturesOrderRemoteDataSource {
 public:
  // These texts go to NotAvailableException to name the refused operation. They are public, so
  // code outside the class can refer to the same wording.
  static inline const QString kPlaceOperation = QStringLiteral("Futures order placing");
  static inline const QString kListOperation = QStringLiteral("Futures orders");
  static inline const QString kCancelOperation = QStringLiteral("Futures order cancelling");

  explicit FuturesOrderRemoteDataSourceImpl(std::shared_ptr<ApiClient> api) : api_(std::move(api)) {}
  QCoro::Task<FuturesOrderEntity> placeOrder(PlaceFuturesOrderParams params) override;
  QCoro::Task<QList<FuturesOrderEntity>> getOrders(GetFuturesOrdersParams params) override;
  QCoro::Task<void> cancelOrder(CancelFuturesOrderParams params) override;

 private:
  std::shared_ptr<ApiClient> api_;  // kept for the day the backend defines the calls
};

class FuturesPositionRemoteDataSource {
 public:
  virtual ~FuturesPositionRemoteDataSource() = default;
  // An empty list would mean no open positions, so an implementation that cannot ask must throw
  // instead.
  virtual QCoro::Task<QList<FuturesPositionEntity>> getPositions(GetFuturesPositionsParams params) = 0;
  virtual QCoro::Task<void> closePosition(ClosePositionParams params) = 0;
  virtual QCoro::Task<void> changeLeverage(ChangeLeverageParams params) = 0;
};

class FuturesPositionRemoteDataSourceImpl : public FuturesPositionRemoteDataSource {
 public:
  // Has the same name as the constant in the order source but a different text; each class passes
  // its own.
  static inline const QString kListOperation = QStringLiteral("Futures positions");
  static inline const QString kCloseOperation = QStringLiteral("Futures position closing");
  static inline const QString kLeverageOperation = QStringLiteral("Futures leverage change");

  explicit FuturesPositionRemoteDataSourceImpl(std::shared_ptr<ApiClient> api) : api_(std::move(api)) {}
  QCoro::Task<QList<FuturesPositionEntity>> getPositions(GetFuturesPositionsParams params) override;
  QCoro::Task<void> closePosition(ClosePositionParams params) override;
  QCoro::Task<void> changeLeverage(ChangeLeverageParams params) override;

 private:
  std::shared_ptr<ApiClient> api_;
};

class FuturesChartRemoteDataSource {
 public:
  virtual ~FuturesChartRemoteDataSource() = default;
  // The candles of `symbol` at `timeframe` ("1h"), oldest first.
  virtual QCoro::Task<QList<ChartDataPoint>> getChartData(QString symbol, QString timeframe) = 0;
};

class FuturesChartRemoteDataSourceImpl : public FuturesChartRemoteDataSource {
 public:
  // The only operation name of this source, passed on whatever symbol and timeframe are asked for.
  static inline const QString kChartOperation = QStringLiteral("Futures chart data");

  explicit FuturesChartRemoteDataSourceImpl(std::shared_ptr<ApiClient> api) : api_(std::move(api)) {}
  QCoro::Task<QList<ChartDataPoint>> getChartData(QString symbol, QString timeframe) override;

 private:
  std::shared_ptr<ApiClient> api_;
};

}  // namespace qv::exchange
