/*
 * Fetches a creator's tokens and investors and launches new tokens through the API client, leaving
 * the parsing of answers to helper functions. Each network call waits for the response and
 * converts its data; errors are not caught here, so they reach the caller awaiting the task.
 * Operations without an endpoint throw NotAvailableException. Both data source classes share one
 * investor request.
 */
#include "features/ico/data/datasources/creator_remote_data_source.h"

#include "core/errors/repo_call.h"
#include "core/network/api_client.h"
#include "core/time/clock.h"

namespace qv::ico {

namespace {

// The shared reading of one page of investors.
QCoro::Task<QList<CreatorInvestorModel>> fetchCreatorInvestors(std::shared_ptr<ApiClient> api, qint64 page,
                                                               qint64 limit) {
  // Page and limit are sent as given, without a range check.
  QUrlQuery query;
  query.addQueryItem(QStringLiteral("page"), QString::number(page));
  query.addQueryItem(QStringLiteral("limit"), QString::number(limit));
  auto request = api->get(kCreatorInvestorsPath, query);
  const ApiResponse response = co_await std::move(request);
  co_return creatorInvestorsOfAnswer(response.data);
}

}  // namespace

CreatorRemoteDataSourceImpl::CreatorRemoteDataSourceImpl(std::shared_ptr<ApiClient> api)
    : CreatorRemoteDataSourceImpl(std::move(api), Clock::system()) {}

// The clock is kept by address, so it must outlive this object and its pending calls.
CreatorRemoteDataSourceImpl::CreatorRemoteDataSourceImpl(std::shared_ptr<ApiClient> api, const Clock& clock)
    : api_(std::move(api)), clock_(&clock) {}

QCoro::Task<QList<CreatorTokenModel>> CreatorRemoteDataSourceImpl::getTokens() {
  // Local copies keep the client alive and spare the coroutine from touching this object after the
  // wait, when it may already be destroyed.
  auto api = api_;
  const Clock& clock = *clock_;
  auto request = api->get(kCreatorTokensPath);
  const ApiResponse response = co_await std::move(request);
  co_return creatorTokensOfAnswer(response.data, clock);
}

// The launch data is taken by value, so it lives in the coroutine's own frame.
QCoro::Task<CreatorTokenModel> CreatorRemoteDataSourceImpl::launchToken(CreatorLaunchData data) {
  auto api = api_;
  const Clock& clock = *clock_;
  // Named before the wait: g++ 12 mis-destroys temporaries inside a co_await expression.
  Json body = creatorLaunchBody(data);
  auto request = api->post(kCreatorTokensPath, std::move(body));
  const ApiResponse response = co_await std::move(request);
  co_return launchedTokenOfAnswer(response.data, clock);
}

QCoro::Task<QList<CreatorInvestorModel>> CreatorRemoteDataSourceImpl::getInvestors(GetInvestorsParams params) {
  // Not a coroutine itself: it hands on the helper's task, which holds its own copy of the client
  // pointer.
  return fetchCreatorInvestors(api_, params.page, params.limit);
}

QCoro::Task<QList<CreatorRecord>> CreatorRemoteDataSourceImpl::getLaunchPlans() {
  throw NotAvailableException(QStringLiteral("Creator launch plans"));
  // Never reached, but it makes the function a coroutine, so the exception is stored in the task
  // and appears when that is awaited. Without it the call itself would throw. The methods below
  // rely on the same pattern.
  co_return {};
}

QCoro::Task<CreatorRecord> CreatorRemoteDataSourceImpl::getCreatorStats() {
  throw NotAvailableException(QStringLiteral("Creator statistics"));
  co_return {};
}

QCoro::Task<CreatorRecord> CreatorRemoteDataSourceImpl::getCreatorPerformance() {
  throw NotAvailableException(QStringLiteral("Creator performance"));
  co_return {};
}

// The unnamed parameter is ignored; the result is the same for any offering.
QCoro::Task<QList<IcoTeamMemberEntity>> CreatorRemoteDataSourceImpl::getTeamMembers(QString) {
  throw NotAvailableException(QStringLiteral("Offering team members"));
  co_return {};
}

QCoro::Task<IcoTeamMemberEntity> CreatorRemoteDataSourceImpl::addTeamMember(CreatorTeamMemberParams) {
  throw NotAvailableException(QStringLiteral("Adding a team member"));
  co_return {};
}

QCoro::Task<IcoTeamMemberEntity> CreatorRemoteDataSourceImpl::updateTeamMember(CreatorTeamMemberParams) {
  throw NotAvailableException(QStringLiteral("Changing a team member"));
  co_return {};
}

CreatorInvestorRemoteDataSource::CreatorInvestorRemoteDataSource(std::shared_ptr<ApiClient> api)
    : api_(std::move(api)) {}

// Gives the same result as the other class's getInvestors(), with plain numbers in place of the
// parameter object.
QCoro::Task<QList<CreatorInvestorModel>> CreatorInvestorRemoteDataSource::getInvestors(qint64 page, qint64 limit) {
  return fetchCreatorInvestors(api_, page, limit);
}

}  // namespace qv::ico
