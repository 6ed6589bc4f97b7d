/*
 * Sends matching and price comparison requests and converts the JSON answers to domain responses.
 * The public methods build the request JSON at once and capture it in a std::function;
 * matchingCall runs that through repoCall behind the network check. The step coroutines await the
 * answer and convert it inside the same call, so a conversion that throws ends as a failure
 * Result.
 */
#include "features/p2p/data/repositories/p2p_matching_repository_impl.h"

#include <functional>

#include "core/errors/repo_call.h"
#include "core/network/network_info.h"
#include "core/time/clock.h"
#include "features/p2p/data/datasources/p2p_remote_data_source.h"
#include "features/p2p/data/models/p2p_matching_answers.h"

namespace qv::p2p {

namespace {

// Tasks are named before each wait: g++ 12 mis-destroys temporaries inside a co_await expression.

template <class T>
QCoro::Task<Result<T>> matchingCall(std::function<QCoro::Task<T>()> call, NetworkInfo* gate) {
  // `gate` is a raw pointer that this coroutine does not own: the NetworkInfo has to stay alive
  // until repoCall has finished with it.
  auto task = repoCall<T>(FailureMapping::serverNetworkUnknown(), std::move(call), {gate});
  co_return co_await std::move(task);
}

QCoro::Task<GuidedMatchingResponse> matchesStep(std::shared_ptr<P2PRemoteDataSource> remote, Json criteria,
                                                const Clock* clock) {
  auto request = remote->findMatches(std::move(criteria));
  const Json answer = co_await std::move(request);
  // The clock is used only after the answer has arrived, so it must outlive the whole request.
  co_return guidedMatchingResponseOf(answer, *clock);
}

QCoro::Task<PriceComparisonResponse> comparisonStep(std::shared_ptr<P2PRemoteDataSource> remote, Json request) {
  auto compare = remote->comparePrices(std::move(request));
  const Json answer = co_await std::move(compare);
  co_return priceComparisonOf(answer);
}

}  // namespace

P2PMatchingRepositoryImpl::P2PMatchingRepositoryImpl(std::shared_ptr<P2PRemoteDataSource> remote,
                                                     std::shared_ptr<P2PLocalDataSource> local,
                                                     std::shared_ptr<NetworkInfo> network)
    : P2PMatchingRepositoryImpl(std::move(remote), std::move(local), std::move(network), Clock::system()) {}

// The clock is kept by reference, not copied: whoever passes one must keep it alive as long as the
// repository and its running calls.
P2PMatchingRepositoryImpl::P2PMatchingRepositoryImpl(std::shared_ptr<P2PRemoteDataSource> remote,
                                                     std::shared_ptr<P2PLocalDataSource> local,
                                                     std::shared_ptr<NetworkInfo> network, const Clock& clock)
    : remote_(std::move(remote)), local_(std::move(local)), network_(std::move(network)), clock_(clock) {}

QCoro::Task<Result<GuidedMatchingResponse>> P2PMatchingRepositoryImpl::findMatches(GuidedMatchingParams params) {
  // The lambda owns its criteria and a share of the data source. `&clock_` is the address of the
  // Clock referred to, not of the member, so the lambda never reaches back into the repository.
  // The criteria are copied on each invocation, which leaves the captured JSON intact.
  std::function<QCoro::Task<GuidedMatchingResponse>()> call =
      [remote = remote_, criteria = matchingCriteriaJson(params), clock = &clock_] {
        return matchesStep(remote, criteria, clock);
      };
  return matchingCall(std::move(call), network_.get());
}

QCoro::Task<Result<PriceComparisonResponse>> P2PMatchingRepositoryImpl::comparePrices(ComparePricesParams params) {
  std::function<QCoro::Task<PriceComparisonResponse>()> call = [remote = remote_, request = comparePricesJson(params)] {
    return comparisonStep(remote, request);
  };
  return matchingCall(std::move(call), network_.get());
}

}  // namespace qv::p2p
