/*
 * Reads and changes offers through the remote source, with a local copy standing in for the first
 * page when there is no connection. getOffers checks the network itself and picks between fetching
 * and the kept copy; the other operations hand the check to repoCall through offersCall. The step
 * coroutines do the awaiting and converting inside the wrapped call, so their exceptions become
 * failure Results. Fetching and offline reading share the key from offersPageKey and the converter
 * offersOfList, and both must stay in step.
 */
#include "features/p2p/data/repositories/p2p_offers_repository_impl.h"

#include <functional>

#include "core/errors/repo_call.h"
#include "core/network/network_info.h"
#include "core/time/clock.h"
#include "features/p2p/data/datasources/p2p_local_data_source.h"
#include "features/p2p/data/datasources/p2p_remote_data_source.h"
#include "features/p2p/data/models/p2p_models.h"
#include "features/p2p/data/models/p2p_offer_answers.h"

namespace qv::p2p {

namespace {

using Remote = std::shared_ptr<P2PRemoteDataSource>;
using Local = std::shared_ptr<P2PLocalDataSource>;
using Network = std::shared_ptr<NetworkInfo>;

// Fixed for every page request; the caller chooses only the sort field and the page.
const QString kOffersSortOrder = QStringLiteral("desc");
constexpr int kOffersPageSize = 20;

// Tasks are named before each wait: g++ 12 mis-destroys temporaries inside a co_await expression.

template <class T>
QCoro::Task<Result<T>> offersCall(std::function<QCoro::Task<T>()> call, NetworkInfo* gate = nullptr) {
  // offersPage passes no gate: it has already asked isConnected, and its offline read has to run
  // without a connection. The other callers pass a raw pointer whose NetworkInfo must outlive the
  // task.
  auto task = repoCall<T>(FailureMapping::serverUnknown(), std::move(call), {gate});
  co_return co_await std::move(task);
}

// Both conversions come before the store, so an answer that throws while being converted never
// reaches the cache. What is stored is the raw `data`, which the offline read converts again. The
// key holds only the page number, so first pages share one key whatever their sort field.
QCoro::Task<P2POffersResponse> fetchOffersStep(Remote remote, Local local, GetOffersParams params) {
  auto fetch = remote->getOffers(params.page, kOffersPageSize, params.sortField, kOffersSortOrder);
  const Json answer = co_await std::move(fetch);
  const Json data = offersDataOfAnswer(answer);
  P2POffersResponse response;
  response.data = offersOfList(data);
  response.pagination = offersPaginationOfAnswer(answer);
  // Only the first page is kept: it is the only one read back in place of the backend.
  if (params.page != 1) co_return response;
  // The await belongs inside the try, because a failure of the store task is rethrown there. The
  // response is handed over only after the store has ended, well or badly.
  try {
    auto store = local->cacheOffers(offersPageKey(params.page), data);
    co_await std::move(store);
  } catch (const std::exception&) {
    // The page arrived: a failed copy only costs reading it offline later.
  }
  co_return response;
}

QCoro::Task<std::optional<P2POffersResponse>> cachedOffersStep(Local local, int page) {
  auto read = local->getCachedOffers(offersPageKey(page));
  const std::optional<Json> cached = co_await std::move(read);
  // Only a missing copy counts as none: a kept empty list still gives a successful, empty page.
  if (!cached) co_return std::nullopt;
  P2POffersResponse response;
  response.data = offersOfList(*cached);
  // The backend's pagination is not kept, so it is rebuilt from the list: 20 kept offers on page 1
  // give {20, 1, false}.
  response.pagination = P2PPagination{response.data.size(), page, false};
  co_return response;
}

// All arguments are taken by value, so the coroutine owns what it needs across its awaits and does
// not touch the repository. Offline, page 2 fails at once without a cache read, while page 1 goes
// on to the kept copy.
QCoro::Task<Result<P2POffersResponse>> offersPage(Remote remote, Local local, Network network, GetOffersParams params) {
  auto ask = network->isConnected();
  const bool online = co_await std::move(ask);
  if (online) {
    std::function<QCoro::Task<P2POffersResponse>()> call = [remote, local, params] {
      return fetchOffersStep(remote, local, params);
    };
    auto fetched = offersCall(std::move(call));
    co_return co_await std::move(fetched);
  }
  // A kept later page would be appended after a list it may no longer follow.
  if (params.page != 1) co_return fail(NetworkFailure(QStringLiteral("No internet connection")));
  std::function<QCoro::Task<std::optional<P2POffersResponse>>()> read = [local, page = params.page] {
    return cachedOffersStep(local, page);
  };
  auto readTask = offersCall(std::move(read));
  const Result<std::optional<P2POffersResponse>> cached = co_await std::move(readTask);
  // Two layers are unwrapped here: a failed Result means the read itself threw, an empty optional
  // means nothing was kept. Only after both checks is `**cached` valid.
  if (!cached) co_return fail(cached.error());
  if (!*cached) co_return fail(NetworkFailure(QStringLiteral("No internet connection")));
  co_return **cached;
}

QCoro::Task<QList<P2POfferEntity>> popularOffersStep(Remote remote) {
  auto fetch = remote->getPopularOffers();
  const Json list = co_await std::move(fetch);
  co_return offersOfList(list);
}

// The time is taken after the answer arrives, not when the change was requested.
QCoro::Task<P2POfferEntity> changedOfferStep(QCoro::Task<Json> request, const Clock* clock) {
  const Json answer = co_await std::move(request);
  co_return offerOfChangeAnswer(answer, clock->now());
}

QCoro::Task<P2POfferEntity> offerStep(Remote remote, QString id) {
  auto fetch = remote->getOfferById(id);
  const Json answer = co_await std::move(fetch);
  co_return P2POfferModel::fromJson(answer).toEntity();
}

}  // namespace

// Used for both storing and reading, so a new format here leaves copies under the old keys unread.
QString offersPageKey(int page) {
  return QStringLiteral("offers_all_all_") + QString::number(page);
}

P2POffersRepositoryImpl::P2POffersRepositoryImpl(Remote remote, Local local, Network network)
    : P2POffersRepositoryImpl(std::move(remote), std::move(local), std::move(network), Clock::system()) {}

// The clock is held by reference and must outlive the repository and its pending changes.
P2POffersRepositoryImpl::P2POffersRepositoryImpl(Remote remote, Local local, Network network, const Clock& clock)
    : remote_(std::move(remote)), local_(std::move(local)), network_(std::move(network)), clock_(clock) {}

QCoro::Task<Result<P2POffersResponse>> P2POffersRepositoryImpl::getOffers(GetOffersParams params) {
  return offersPage(remote_, local_, network_, std::move(params));
}

QCoro::Task<Result<QList<P2POfferEntity>>> P2POffersRepositoryImpl::getPopularOffers() {
  std::function<QCoro::Task<QList<P2POfferEntity>>()> call = [remote = remote_] { return popularOffersStep(remote); };
  return offersCall(std::move(call), network_.get());
}

QCoro::Task<Result<P2POfferEntity>> P2POffersRepositoryImpl::createOffer(CreateOfferParams params) {
  // The payload is built when the method is called, so the lambda carries finished JSON and no
  // reference to `params`.
  std::function<QCoro::Task<P2POfferEntity>()> call = [remote = remote_, payload = params.toPayload(),
                                                       clock = &clock_] {
    return changedOfferStep(remote->createOffer(payload), clock);
  };
  return offersCall(std::move(call), network_.get());
}

QCoro::Task<Result<P2POfferEntity>> P2POffersRepositoryImpl::getOfferById(QString id) {
  std::function<QCoro::Task<P2POfferEntity>()> call = [remote = remote_, id] { return offerStep(remote, id); };
  return offersCall(std::move(call), network_.get());
}

// Sends the same kind of payload as createOffer, with the id passed beside it and not added to it
// here.
QCoro::Task<Result<P2POfferEntity>> P2POffersRepositoryImpl::updateOffer(QString id, CreateOfferParams params) {
  std::function<QCoro::Task<P2POfferEntity>()> call = [remote = remote_, id, payload = params.toPayload(),
                                                       clock = &clock_] {
    return changedOfferStep(remote->updateOffer(id, payload), clock);
  };
  return offersCall(std::move(call), network_.get());
}

QCoro::Task<Result<void>> P2POffersRepositoryImpl::deleteOffer(QString id) {
  // There is no answer to convert, so the data source's own task is returned and T is void.
  std::function<QCoro::Task<void>()> call = [remote = remote_, id] { return remote->deleteOffer(id); };
  return offersCall(std::move(call), network_.get());
}

}  // namespace qv::p2p
