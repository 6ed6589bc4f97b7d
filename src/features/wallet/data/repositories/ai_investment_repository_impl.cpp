/*
 * Fetches investment plans and investments, and creates investments, through the remote source,
 * and returns them as domain entities in a Result. Each public method wraps one of the local
 * coroutines in a callable and gives it to repoCall with the failure mapping and the network
 * check. The conversion to entities happens inside that callable, so an error from it is mapped to
 * a Failure like a failed request.
 */
#include "features/wallet/data/repositories/ai_investment_repository_impl.h"

#include <functional>

#include "core/errors/repo_call.h"
#include "core/network/network_info.h"
#include "features/wallet/data/datasources/ai_investment_remote_data_source.h"

namespace qv::wallet {

namespace {

using Remote = std::shared_ptr<AiInvestmentRemoteDataSource>;

// Takes the shared pointer by value so that the coroutine owns the source while it is suspended in
// co_await.
QCoro::Task<QList<AiInvestmentPlanEntity>> fetchPlans(Remote remote) {
  const QList<AiInvestmentPlanModel> models = co_await remote->getAiInvestmentPlans();
  QList<AiInvestmentPlanEntity> plans;
  for (const AiInvestmentPlanModel& model : models) plans.append(model.toEntity());
  co_return plans;
}

QCoro::Task<QList<AiInvestmentEntity>> fetchInvestments(Remote remote) {
  const QList<AiInvestmentModel> models = co_await remote->getUserAiInvestments();
  QList<AiInvestmentEntity> investments;
  for (const AiInvestmentModel& model : models) investments.append(model.toEntity());
  co_return investments;
}

QCoro::Task<AiInvestmentEntity> create(Remote remote, CreateAiInvestmentParams params) {
  const AiInvestmentModel model = co_await remote->createAiInvestment(std::move(params));
  co_return model.toEntity();
}

}  // namespace

QCoro::Task<Result<QList<AiInvestmentPlanEntity>>> AiInvestmentRepositoryImpl::getAiInvestmentPlans() {
  // The lambda is no coroutine itself: it copies its capture into fetchPlans's parameter, so the
  // running task does not depend on the lambda.
  std::function<QCoro::Task<QList<AiInvestmentPlanEntity>>()> call = [remote = remote_] { return fetchPlans(remote); };
  // network_ is passed as a raw pointer, so the NetworkInfo must live until the task ends.
  auto task = repoCall<QList<AiInvestmentPlanEntity>>(FailureMapping::serverNetworkUnknown(), call, {network_.get()});
  co_return co_await std::move(task);
}

QCoro::Task<Result<QList<AiInvestmentEntity>>> AiInvestmentRepositoryImpl::getUserAiInvestments() {
  std::function<QCoro::Task<QList<AiInvestmentEntity>>()> call = [remote = remote_] {
    return fetchInvestments(remote);
  };
  auto task = repoCall<QList<AiInvestmentEntity>>(FailureMapping::serverNetworkUnknown(), call, {network_.get()});
  co_return co_await std::move(task);
}

QCoro::Task<Result<AiInvestmentEntity>> AiInvestmentRepositoryImpl::createAiInvestment(
    CreateAiInvestmentParams params) {
  std::function<QCoro::Task<AiInvestmentEntity>()> call = [remote = remote_, params] { return create(remote, params); };
  auto task = repoCall<AiInvestmentEntity>(FailureMapping::serverNetworkUnknown(), call, {network_.get()});
  co_return co_await std::move(task);
}

}  // namespace qv::wallet
