/*
 * Performs the affiliate requests as coroutines: each builds its request, suspends until the
 * client answers, and wraps the checked body for the repository. No method catches anything, so
 * failures reach whoever awaits the task.
 */
#include "features/mlm/data/datasources/mlm_remote_data_source.h"

#include "core/errors/repo_call.h"
#include "core/network/api_client.h"
#include "core/network/path_segment.h"
#include "features/mlm/data/models/mlm_models.h"

namespace qv::mlm {

// The id "r1" gives "/api/affiliate/reward/r1/claim".
QString mlmClaimPath(const QString& rewardId) {
  return kMlmRewardsPath + u'/' + pathSegment(rewardId) + QStringLiteral("/claim");
}

MlmRemoteDataSourceImpl::MlmRemoteDataSourceImpl(std::shared_ptr<ApiClient> api) : api_(std::move(api)) {}

QCoro::Task<MlmAnswer> MlmRemoteDataSourceImpl::getNetwork() {
  // The copy lives in the coroutine's frame and keeps the client alive while suspended, even if
  // this object is destroyed meanwhile.
  auto api = api_;
  auto request = api->get(kMlmNetworkPath);
  const ApiResponse response = co_await std::move(request);
  co_return MlmAnswer{mlmNetworkOfAnswer(response.data)};
}

QCoro::Task<MlmAnswer> MlmRemoteDataSourceImpl::getRewards(qint64 page, qint64 perPage) {
  auto api = api_;
  // Page 2 of 20 becomes "page=2&perPage=20"; the numbers are sent as given, without a range
  // check.
  QUrlQuery query;
  query.addQueryItem(QStringLiteral("page"), QString::number(page));
  query.addQueryItem(QStringLiteral("perPage"), QString::number(perPage));
  auto request = api->get(kMlmRewardsPath, query);
  const ApiResponse response = co_await std::move(request);
  co_return MlmAnswer{mlmRewardsOfAnswer(response.data)};
}

QCoro::Task<void> MlmRemoteDataSourceImpl::claimReward(QString rewardId) {
  auto api = api_;
  // Sent once: a claim that fails is not repeated.
  auto request = api->post(mlmClaimPath(rewardId));
  // The answer's body is ignored: finishing without an exception means success.
  co_await std::move(request);
}

QCoro::Task<MlmDashboardEntity> MlmRemoteDataSourceImpl::getDashboard(QString) {
  throw NotAvailableException(QStringLiteral("The affiliate dashboard"));
  // Never reached, but it makes the function a coroutine, so the exception is stored in the task
  // and thrown where that is awaited, not at the call.
  co_return {};
}

QCoro::Task<QList<MlmConditionEntity>> MlmRemoteDataSourceImpl::getConditions() {
  throw NotAvailableException(QStringLiteral("Affiliate reward conditions"));
  co_return {};
}

}  // namespace qv::mlm
