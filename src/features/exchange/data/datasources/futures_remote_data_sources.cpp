/*
 * Asks the backend for the futures market list and refuses the other futures operations with
 * NotAvailableException. The refusing methods read no parameters and send nothing. As coroutines
 * they store the exception in the returned task, so callers meet it when they await.
 */
#include "features/exchange/data/datasources/futures_remote_data_sources.h"

#include "core/errors/repo_call.h"
#include "core/network/api_client.h"

namespace qv::exchange {

QCoro::Task<QList<FuturesMarketModel>> FuturesMarketRemoteDataSourceImpl::getFuturesMarkets() {
  // Keeps the client alive during the wait even if this source is destroyed meanwhile.
  const std::shared_ptr<ApiClient> api = api_;
  auto request = api->get(kPath);
  const ApiResponse response = co_await std::move(request);
  co_return futuresMarketModelsFromAnswer(response.data);
}

QCoro::Task<FuturesOrderEntity> FuturesOrderRemoteDataSourceImpl::placeOrder(PlaceFuturesOrderParams) {
  throw NotAvailableException(kPlaceOperation);
  // Never reached, but it makes the function a coroutine; without it the exception would leave the
  // call itself instead of the task.
  co_return FuturesOrderEntity();
}

QCoro::Task<QList<FuturesOrderEntity>> FuturesOrderRemoteDataSourceImpl::getOrders(GetFuturesOrdersParams) {
  // Throwing keeps "not available" distinct from a user who has no orders.
  throw NotAvailableException(kListOperation);
  co_return QList<FuturesOrderEntity>();
}

QCoro::Task<void> FuturesOrderRemoteDataSourceImpl::cancelOrder(CancelFuturesOrderParams) {
  throw NotAvailableException(kCancelOperation);
  co_return;
}

QCoro::Task<QList<FuturesPositionEntity>> FuturesPositionRemoteDataSourceImpl::getPositions(GetFuturesPositionsParams) {
  throw NotAvailableException(kListOperation);
  co_return QList<FuturesPositionEntity>();
}

QCoro::Task<void> FuturesPositionRemoteDataSourceImpl::closePosition(ClosePositionParams) {
  throw NotAvailableException(kCloseOperation);
  co_return;
}

QCoro::Task<void> FuturesPositionRemoteDataSourceImpl::changeLeverage(ChangeLeverageParams) {
  throw NotAvailableException(kLeverageOperation);
  co_return;
}

QCoro::Task<QList<ChartDataPoint>> FuturesChartRemoteDataSourceImpl::getChartData(QString, QString) {
  // The name given here tells the caller which operation was refused.
  throw NotAvailableException(kChartOperation);
  co_return QList<ChartDataPoint>();
}

}  // namespace qv::exchange
