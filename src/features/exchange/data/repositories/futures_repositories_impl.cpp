/*
 * Turns calls on the three futures repositories into calls on their remote sources, with every
 * outcome delivered as a Result. Each method wraps its source call in a lambda and hands it to
 * repoCall with the failure mapping, the result type and the network object. The order and
 * position methods forward their params unchanged, while the market list takes one more step that
 * converts received models into entities. The repositories change no member state, so calls need
 * no particular order.
 */
#include "features/exchange/data/repositories/futures_repositories_impl.h"

#include "core/errors/repo_call.h"
#include "core/network/network_info.h"
#include "features/exchange/data/datasources/futures_remote_data_sources.h"

namespace qv::exchange {

namespace {

// Taking the shared_ptr by value puts a copy in the coroutine frame, which keeps the source alive
// while the request is suspended.
QCoro::Task<QList<FuturesMarketEntity>> fetchMarketEntities(std::shared_ptr<FuturesMarketRemoteDataSource> remote) {
  auto request = remote->getFuturesMarkets();
  const QList<FuturesMarketModel> models = co_await std::move(request);
  QList<FuturesMarketEntity> entities;
  entities.reserve(models.size());
  // Order is kept and nothing is filtered: a toEntity() that throws abandons the whole list, and
  // the exception reaches the repoCall that started this task.
  for (const FuturesMarketModel& model : models) entities.append(model.toEntity());
  co_return entities;
}

}  // namespace

QCoro::Task<Result<QList<FuturesMarketEntity>>> FuturesMarketRepositoryImpl::getFuturesMarkets() {
  // The lambda captures a copy of remote_ rather than `this`, so running it does not read the
  // repository.
  auto call = [remote = remote_] { return fetchMarketEntities(remote); };
  co_return co_await repoCall<QList<FuturesMarketEntity>>(FailureMapping::serverUnknown(), call, {network_.get()});
}

QCoro::Task<Result<FuturesOrderEntity>> FuturesOrderRepositoryImpl::placeOrder(PlaceFuturesOrderParams params) {
  // Both captures are copies: the source and the params stay valid for as long as the lambda does,
  // whatever the caller does with its own.
  auto call = [remote = remote_, params] { return remote->placeOrder(params); };
  co_return co_await repoCall<FuturesOrderEntity>(FailureMapping::serverUnknown(), call, {network_.get()});
}

QCoro::Task<Result<QList<FuturesOrderEntity>>> FuturesOrderRepositoryImpl::getOrders(GetFuturesOrdersParams params) {
  auto call = [remote = remote_, params] { return remote->getOrders(params); };
  co_return co_await repoCall<QList<FuturesOrderEntity>>(FailureMapping::serverUnknown(), call, {network_.get()});
}

QCoro::Task<Result<void>> FuturesOrderRepositoryImpl::cancelOrder(CancelFuturesOrderParams params) {
  auto call = [remote = remote_, params] { return remote->cancelOrder(params); };
  // With a void result a success carries no value, so callers learn only whether the cancel
  // succeeded or which failure it met.
  co_return co_await repoCall<void>(FailureMapping::serverUnknown(), call, {network_.get()});
}

QCoro::Task<Result<QList<FuturesPositionEntity>>> FuturesPositionRepositoryImpl::getPositions(
    GetFuturesPositionsParams params) {
  auto call = [remote = remote_, params] { return remote->getPositions(params); };
  co_return co_await repoCall<QList<FuturesPositionEntity>>(FailureMapping::serverUnknown(), call, {network_.get()});
}

QCoro::Task<Result<void>> FuturesPositionRepositoryImpl::closePosition(ClosePositionParams params) {
  auto call = [remote = remote_, params] { return remote->closePosition(params); };
  co_return co_await repoCall<void>(FailureMapping::serverUnknown(), call, {network_.get()});
}

QCoro::Task<Result<void>> FuturesPositionRepositoryImpl::changeLeverage(ChangeLeverageParams params) {
  auto call = [remote = remote_, params] { return remote->changeLeverage(params); };
  co_return co_await repoCall<void>(FailureMapping::serverUnknown(), call, {network_.get()});
}

}  // namespace qv::exchange
