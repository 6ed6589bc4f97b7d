/*
 * Answers every dashboard and review request with a failure that names the operation. The public
 * methods differ only in the text they give to notAvailableCall, which throws inside repoCall so
 * that callers get an ordinary failed Result, not an exception. No method asks the remote or local
 * source; both are merely held.
 */
#include "features/p2p/data/repositories/p2p_profile_repositories_impl.h"

#include <functional>

#include "core/errors/repo_call.h"
#include "core/network/network_info.h"
#include "features/p2p/data/datasources/p2p_local_data_source.h"
#include "features/p2p/data/datasources/p2p_remote_data_source.h"

namespace qv::p2p {

namespace {

// The gate, then the not-available failure of `operation` through the server-unknown mapping.
QCoro::Task<Result<P2PRecord>> notAvailableCall(std::shared_ptr<NetworkInfo> network, QString operation) {
  // A lambda's captures live in the lambda object, not in the coroutine frame, so that object must
  // still exist when the body reads `operation`.
  std::function<QCoro::Task<P2PRecord>()> call = [operation]() -> QCoro::Task<P2PRecord> {
    throw NotAvailableException(operation);
    // Never reached, yet needed: co_return makes the lambda a coroutine, so the exception is
    // stored in the task and appears at its await instead of leaving `call` directly.
    co_return P2PRecord();
  };
  // The by-value `network` keeps the gate's raw pointer valid until the await ends.
  auto task = repoCall<P2PRecord>(FailureMapping::serverUnknown(), std::move(call), {network.get()});
  co_return co_await std::move(task);
}

}  // namespace

P2PDashboardRepositoryImpl::P2PDashboardRepositoryImpl(std::shared_ptr<P2PRemoteDataSource> remote,
                                                       std::shared_ptr<P2PLocalDataSource> local,
                                                       std::shared_ptr<NetworkInfo> network)
    : remote_(std::move(remote)), local_(std::move(local)), network_(std::move(network)) {}

QCoro::Task<Result<P2PRecord>> P2PDashboardRepositoryImpl::getDashboardData() {
  return notAvailableCall(network_, QStringLiteral("P2P dashboard data"));
}

QCoro::Task<Result<P2PRecord>> P2PDashboardRepositoryImpl::getDashboardStats() {
  return notAvailableCall(network_, QStringLiteral("P2P dashboard statistics"));
}

QCoro::Task<Result<P2PRecord>> P2PDashboardRepositoryImpl::getPortfolioData() {
  return notAvailableCall(network_, QStringLiteral("P2P portfolio data"));
}

QCoro::Task<Result<P2PRecord>> P2PDashboardRepositoryImpl::getTradingActivity() {
  return notAvailableCall(network_, QStringLiteral("P2P trading activity"));
}

P2PReviewsRepositoryImpl::P2PReviewsRepositoryImpl(std::shared_ptr<P2PRemoteDataSource> remote,
                                                   std::shared_ptr<P2PLocalDataSource> local,
                                                   std::shared_ptr<NetworkInfo> network)
    : remote_(std::move(remote)), local_(std::move(local)), network_(std::move(network)) {}

// The argument is unnamed because it is ignored: the outcome does not depend on whose reviews are
// asked for.
QCoro::Task<Result<P2PRecord>> P2PReviewsRepositoryImpl::getReviews(QString) {
  return notAvailableCall(network_, QStringLiteral("P2P reviews"));
}

QCoro::Task<Result<P2PRecord>> P2PReviewsRepositoryImpl::getUserReviews(QString) {
  return notAvailableCall(network_, QStringLiteral("P2P user reviews"));
}

}  // namespace qv::p2p
