/*
 * Fetches the ICO answers over a shared ApiClient and hands their bodies to the model readers. The
 * reads go through one GET helper, then through either a reader that takes a list from under a key
 * or the fromJson of a whole-answer model. The investment is the one POST, and its result is built
 * partly from its own arguments. Nothing is cached or retried here.
 */
#include "features/ico/data/datasources/ico_remote_data_source.h"

#include "core/errors/repo_call.h"
#include "core/network/api_client.h"

namespace qv::ico {

namespace {

// The parameters are taken by value so that the coroutine frame holds them across the wait; the
// shared_ptr copy keeps the client alive even if the data source goes away meanwhile.
QCoro::Task<Json> icoGet(std::shared_ptr<ApiClient> api, QString path, QUrlQuery query = {}) {
  auto request = api->get(path, query);
  const ApiResponse response = co_await std::move(request);
  co_return response.data;
}

}  // namespace

IcoRemoteDataSourceImpl::IcoRemoteDataSourceImpl(std::shared_ptr<ApiClient> api) : api_(std::move(api)) {}

QCoro::Task<QList<IcoOfferingModel>> IcoRemoteDataSourceImpl::getFeaturedOfferings() {
  auto request = icoGet(api_, kIcoFeaturedPath);
  const Json body = co_await std::move(request);
  co_return icoFeaturedOfAnswer(body);
}

QCoro::Task<IcoPortfolioModel> IcoRemoteDataSourceImpl::getPortfolio() {
  auto request = icoGet(api_, kIcoPortfolioPath);
  const Json body = co_await std::move(request);
  co_return IcoPortfolioModel::fromJson(body);
}

QCoro::Task<QList<PortfolioPerformancePointModel>> IcoRemoteDataSourceImpl::getPortfolioPerformance(QString timeframe) {
  QUrlQuery query;
  query.addQueryItem(QStringLiteral("timeframe"), timeframe);
  auto request = icoGet(api_, kIcoPerformancePath, query);
  const Json body = co_await std::move(request);
  co_return icoPerformanceOfAnswer(body);
}

QCoro::Task<QList<IcoTransactionModel>> IcoRemoteDataSourceImpl::getTransactions() {
  auto request = icoGet(api_, kIcoTransactionsPath);
  const Json body = co_await std::move(request);
  co_return icoTransactionsOfAnswer(body);
}

QCoro::Task<IcoStatsModel> IcoRemoteDataSourceImpl::getIcoStats() {
  auto request = icoGet(api_, kIcoStatsPath);
  const Json body = co_await std::move(request);
  co_return IcoStatsModel::fromJson(body);
}

QCoro::Task<IcoInvestmentEntity> IcoRemoteDataSourceImpl::createInvestment(QString offeringId, double amount) {
  // This copy keeps the client alive in the coroutine frame; after the wait only parameters and
  // locals are used, not the object.
  auto api = api_;
  // Named before the wait: g++ 12 mis-destroys temporaries inside a co_await expression.
  Json body{{"offeringId", json::toStd(offeringId)}, {"amount", amount}};
  auto request = api->post(kIcoTransactionsPath, std::move(body));
  const ApiResponse response = co_await std::move(request);
  co_return icoInvestmentOfAnswer(response.data, offeringId, amount);
}

QCoro::Task<QList<IcoTokenTypeEntity>> IcoRemoteDataSourceImpl::getTokenTypes() {
  // The co_return after the throw makes this a coroutine, so the exception is stored in the task
  // and surfaces where the task is awaited, not at the call.
  throw NotAvailableException(QStringLiteral("ICO token types"));
  co_return {};
}

QCoro::Task<QList<IcoBlockchainEntity>> IcoRemoteDataSourceImpl::getBlockchains() {
  throw NotAvailableException(QStringLiteral("ICO blockchains"));
  co_return {};
}

}  // namespace qv::ico
