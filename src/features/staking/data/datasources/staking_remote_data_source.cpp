/*
 * Sends the staking requests through ApiClient and turns the answers into models. Each request is
 * a small inner coroutine passed to asStakingServerError, so a client error, a bad status and an
 * unreadable answer all take the same way out. Withdraw and claim share one helper, and the two
 * pool calls fail without sending anything.
 */
#include "features/staking/data/datasources/staking_remote_data_source.h"

#include <QUrlQuery>

#include "core/errors/exception_text.h"
#include "core/errors/exceptions.h"
#include "core/errors/repo_call.h"
#include "core/network/api_client.h"
#include "core/network/path_segment.h"

namespace qv::staking {

namespace {

// Runs one request and rethrows what it raised as ServerException with its message;
// the not-available error passes unchanged.
template <class T>
QCoro::Task<T> asStakingServerError(QCoro::Task<T> request) {
  // Filled by the handlers and thrown once below, so the different errors end in one type and only
  // their text survives.
  QString message;
  try {
    co_return co_await std::move(request);
  } catch (const NotAvailableException&) {
    // Caught ahead of the wider handlers so that none of them can turn it into a ServerException;
    // the bare throw keeps the original object.
    throw;
  } catch (const AppException& e) {
    message = e.message();
  } catch (const std::exception& e) {
    message = errorMessageText(e);
  }
  throw ServerException(message);
}

// An action's answer: its object; an empty answer counts as an empty object.
StakingActionAnswer stakingActionAnswer(const Json& body) {
  // A null body is replaced before the object check, which would otherwise reject it. An array or
  // a number still fails.
  if (body.is_null()) return {Json::object()};
  return {json::requireObject(body, "staking answer")};
}

}  // namespace

StakingRemoteDataSource::StakingRemoteDataSource(std::shared_ptr<ApiClient> api) : api_(std::move(api)) {}

StakingRemoteDataSource::~StakingRemoteDataSource() = default;

QCoro::Task<StakingStatsModel> StakingRemoteDataSource::getStats() {
  auto api = api_;
  // The lambda captures nothing and takes the client as a parameter, because parameters are kept
  // in the coroutine's frame while captures would stay in the lambda object. The client thus lives
  // as long as the request.
  auto request = [](std::shared_ptr<ApiClient> client) -> QCoro::Task<StakingStatsModel> {
    const ApiResponse response = co_await client->get(QString::fromLatin1(kStatsPath));
    // The check sits inside the wrapped request, so its exception leaves with the same message: a
    // 204 gives "Failed to fetch staking stats: 204".
    if (response.status != 200)
      throw ServerException(QStringLiteral("Failed to fetch staking stats: %1").arg(response.status));
    co_return StakingStatsModel::fromJson(response.data);
  };
  auto task = asStakingServerError(request(std::move(api)));
  co_return co_await std::move(task);
}

QCoro::Task<QList<StakingPositionModel>> StakingRemoteDataSource::getUserPositions(std::optional<QString> poolId,
                                                                                   std::optional<QString> status) {
  QUrlQuery query;
  // An absent filter adds no parameter, but a filter given as an empty string is still handed to
  // addQueryValue.
  if (poolId) addQueryValue(query, QStringLiteral("poolId"), *poolId);
  if (status) addQueryValue(query, QStringLiteral("status"), *status);
  auto request = [](std::shared_ptr<ApiClient> client, QUrlQuery q) -> QCoro::Task<QList<StakingPositionModel>> {
    const ApiResponse response = co_await client->get(QString::fromLatin1(kPositionsPath), std::move(q));
    if (response.status != 200)
      throw ServerException(QStringLiteral("Failed to fetch positions: %1").arg(response.status));
    co_return stakingPositionsFromJson(response.data);
  };
  auto task = asStakingServerError(request(api_, std::move(query)));
  co_return co_await std::move(task);
}

QCoro::Task<StakingActionAnswer> StakingRemoteDataSource::stake(QString poolId, double amount) {
  // Pairs that each start with a string make this list a JSON object: pool "p1" and amount 2.5
  // give {"poolId":"p1","amount":2.5}.
  Json body{{"poolId", json::toStd(poolId)}, {"amount", amount}};
  auto request = [](std::shared_ptr<ApiClient> client, Json payload) -> QCoro::Task<StakingActionAnswer> {
    // There is no status check here, unlike in the two reads: any answer the client returns
    // without throwing goes on to stakingActionAnswer.
    const ApiResponse response = co_await client->post(QString::fromLatin1(kPositionsPath), std::move(payload));
    co_return stakingActionAnswer(response.data);
  };
  auto task = asStakingServerError(request(api_, std::move(body)));
  co_return co_await std::move(task);
}

QCoro::Task<StakingActionAnswer> StakingRemoteDataSource::withdraw(QString positionId) {
  const QString path =
      QString::fromLatin1(kPositionsPath) + u'/' + pathSegment(positionId) + QStringLiteral("/withdraw");
  auto task = postPositionAction(path);
  co_return co_await std::move(task);
}

QCoro::Task<StakingActionAnswer> StakingRemoteDataSource::claimRewards(QString positionId) {
  const QString path = QString::fromLatin1(kPositionsPath) + u'/' + pathSegment(positionId) + QStringLiteral("/claim");
  auto task = postPositionAction(path);
  co_return co_await std::move(task);
}

// Posts without a body, since the path alone names the position and the action. It takes the path
// by value so that the coroutine owns its copy.
QCoro::Task<StakingActionAnswer> StakingRemoteDataSource::postPositionAction(QString path) {
  auto request = [](std::shared_ptr<ApiClient> client, QString address) -> QCoro::Task<StakingActionAnswer> {
    const ApiResponse response = co_await client->post(std::move(address));
    co_return stakingActionAnswer(response.data);
  };
  auto task = asStakingServerError(request(api_, std::move(path)));
  co_return co_await std::move(task);
}

QCoro::Task<QList<StakingPoolEntity>> StakingRemoteDataSource::getPools(std::optional<QString>) {
  throw NotAvailableException(QStringLiteral("Staking pools"));
  // Not reached, but co_return makes this function a coroutine. The exception is therefore kept in
  // the task and raised when the caller awaits it, not at the call itself, which is where the
  // repository's error mapping can catch it.
  co_return QList<StakingPoolEntity>();
}

QCoro::Task<PoolAnalyticsEntity> StakingRemoteDataSource::getPoolAnalytics(QString) {
  throw NotAvailableException(QStringLiteral("Staking pool analytics"));
  co_return PoolAnalyticsEntity();
}

}  // namespace qv::staking
