/*
 * Runs the affiliate calls against the remote source and hands back entities wrapped in a Result.
 * Each public method packs its work into a closure and gives it to mlmCall, which runs it through
 * repoCall with the network check and the error mapping. The network, reward and referral calls
 * convert JSON through the models first; dashboard and conditions pass on what the remote source
 * returns. Closures copy the shared remote pointer and the clock pointer instead of capturing the
 * repository.
 */
#include "features/mlm/data/repositories/mlm_repository_impl.h"

#include <functional>

#include "core/errors/repo_call.h"
#include "core/network/network_info.h"
#include "core/time/clock.h"
#include "features/mlm/data/datasources/mlm_remote_data_source.h"
#include "features/mlm/data/models/mlm_models.h"

namespace qv::mlm {

namespace {

using Remote = std::shared_ptr<MlmRemoteDataSource>;

const QString kMlmUnexpected = QStringLiteral("An unexpected error occurred: ");

// network is taken by value so that the coroutine frame owns it: repoCall gets only the raw
// pointer, which must stay valid until the awaited task ends.
template <class T>
QCoro::Task<Result<T>> mlmCall(std::shared_ptr<NetworkInfo> network, std::function<QCoro::Task<T>()> call) {
  auto task = repoCall<T>(FailureMapping::unknown(kMlmUnexpected), std::move(call), {network.get()});
  co_return co_await std::move(task);
}

// Errors thrown while reading or converting leave through the coroutine and reach repoCall. remote
// is held by value for the time of the wait; clock is a reference and must outlive the task.
QCoro::Task<MlmNetworkEntity> mlmNetwork(Remote remote, const Clock& clock) {
  const MlmAnswer answer = co_await remote->getNetwork();
  co_return MlmNetworkModel::fromJson(answer.body, clock).toEntity();
}

// The body must already be the list of rewards and not an object around it, since mlmRewardsOfPage
// walks its items directly.
QCoro::Task<QList<MlmRewardEntity>> mlmRewards(Remote remote, qint64 page, qint64 size, const Clock& clock) {
  const MlmAnswer answer = co_await remote->getRewards(page, size);
  co_return mlmRewardsOfPage(answer.body, clock);
}

// Pages are cut locally: each call fetches the whole network and takes a slice of its referrals.
// An absent list counts as empty.
QCoro::Task<QList<MlmReferralEntity>> mlmReferrals(Remote remote, qint64 page, qint64 perPage, const Clock& clock) {
  const MlmNetworkEntity network = co_await mlmNetwork(remote, clock);
  const QList<MlmReferralEntity> all = network.referrals.value_or(QList<MlmReferralEntity>());
  // Pages count from 1, and page 0 or below reads as page 1. With 25 referrals, page 3 of 10
  // starts at 20 and yields the last 5; page 4 starts at 30 and yields an empty list.
  const qint64 from = std::max<qint64>(page - 1, 0) * std::max<qint64>(perPage, 1);
  if (from >= all.size()) co_return QList<MlmReferralEntity>();
  co_return all.mid(from, perPage);
}

// Never yields false: a claim that fails has to arrive as an exception, which becomes the failure
// side of the Result.
QCoro::Task<bool> mlmClaim(Remote remote, QString rewardId) {
  co_await remote->claimReward(rewardId);
  co_return true;
}

}  // namespace

MlmRepositoryImpl::MlmRepositoryImpl(std::shared_ptr<MlmRemoteDataSource> remote, std::shared_ptr<NetworkInfo> network)
    : MlmRepositoryImpl(std::move(remote), std::move(network), Clock::system()) {}

// Stores the clock's address, so the caller keeps the clock alive as long as the repository and
// its running tasks.
MlmRepositoryImpl::MlmRepositoryImpl(std::shared_ptr<MlmRemoteDataSource> remote, std::shared_ptr<NetworkInfo> network,
                                     const Clock& clock)
    : remote_(std::move(remote)), network_(std::move(network)), clock_(&clock) {}

QCoro::Task<Result<MlmNetworkEntity>> MlmRepositoryImpl::getNetwork() {
  // Copied to a local so that the closure captures the pointer and not this.
  const Clock* clock = clock_;
  std::function<QCoro::Task<MlmNetworkEntity>()> call = [remote = remote_, clock] {
    return mlmNetwork(remote, *clock);
  };
  return mlmCall(network_, std::move(call));
}

QCoro::Task<Result<QList<MlmRewardEntity>>> MlmRepositoryImpl::getRewards(qint64 page, qint64 size) {
  const Clock* clock = clock_;
  std::function<QCoro::Task<QList<MlmRewardEntity>>()> call = [remote = remote_, page, size, clock] {
    return mlmRewards(remote, page, size, *clock);
  };
  return mlmCall(network_, std::move(call));
}

QCoro::Task<Result<QList<MlmReferralEntity>>> MlmRepositoryImpl::getReferrals(qint64 page, qint64 perPage) {
  const Clock* clock = clock_;
  std::function<QCoro::Task<QList<MlmReferralEntity>>()> call = [remote = remote_, page, perPage, clock] {
    return mlmReferrals(remote, page, perPage, *clock);
  };
  return mlmCall(network_, std::move(call));
}

// rewardId is copied into the closure and again into mlmClaim's frame, so no reference to the
// caller's string is held across the wait.
QCoro::Task<Result<bool>> MlmRepositoryImpl::claimReward(QString rewardId) {
  std::function<QCoro::Task<bool>()> call = [remote = remote_, rewardId] { return mlmClaim(remote, rewardId); };
  return mlmCall(network_, std::move(call));
}

QCoro::Task<Result<MlmDashboardEntity>> MlmRepositoryImpl::getDashboard(QString period) {
  std::function<QCoro::Task<MlmDashboardEntity>()> call = [remote = remote_, period] {
    return remote->getDashboard(period);
  };
  return mlmCall(network_, std::move(call));
}

QCoro::Task<Result<QList<MlmConditionEntity>>> MlmRepositoryImpl::getConditions() {
  std::function<QCoro::Task<QList<MlmConditionEntity>>()> call = [remote = remote_] { return remote->getConditions(); };
  return mlmCall(network_, std::move(call));
}

}  // namespace qv::mlm
