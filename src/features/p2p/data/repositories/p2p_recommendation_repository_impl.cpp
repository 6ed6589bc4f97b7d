/*
 * Serves recommendations, their unread count and the user's preferences from a remote source with
 * a local cache beside it. A public method wraps its work in a callable, and recommendationCall
 * runs that through repoCall, which turns exceptions into a failed Result. Reads pass no gate and
 * choose between backend and cache inside their step. Changes pass network_ as the gate, so their
 * steps do not ask about the connection themselves.
 */
#include "features/p2p/data/repositories/p2p_recommendation_repository_impl.h"

#include <functional>

#include "core/errors/repo_call.h"
#include "core/network/network_info.h"
#include "features/p2p/data/datasources/p2p_recommendation_data_sources.h"

namespace qv::p2p {

namespace {

using Remote = std::shared_ptr<P2PRecommendationRemoteDataSource>;
using Local = std::shared_ptr<P2PRecommendationLocalDataSource>;
using Network = std::shared_ptr<NetworkInfo>;

// A null gate is for calls that must also run offline; with a gate, repoCall refuses the call when
// there is no connection. The pointer does not own its target, which the repository's network_
// keeps alive.
template <class T>
QCoro::Task<Result<T>> recommendationCall(std::function<QCoro::Task<T>()> call, NetworkInfo* gate = nullptr) {
  auto task = repoCall<T>(FailureMapping::unknown(), std::move(call), {gate});
  co_return co_await std::move(task);
}

// Tasks are named before each wait: g++ 12 mis-destroys temporaries inside a co_await expression.
QCoro::Task<bool> connected(Network network) {
  auto ask = network->isConnected();
  const bool answer = co_await std::move(ask);
  co_return answer;
}

// The shared pointers come by value because the coroutine frame must own them: the lambda that
// starts the step may be gone before a suspended wait resumes.
QCoro::Task<P2PRecommendationPreferences> preferencesStep(Remote remote, Local local, Network network) {
  auto ask = connected(network);
  const bool online = co_await std::move(ask);
  P2PRecommendationPreferences preferences;
  if (!online) {
    auto cachedTask = local->getCachedPreferences();
    preferences.values = co_await std::move(cachedTask);
    co_return preferences;
  }
  auto fetch = remote->getPreferences();
  preferences.values = co_await std::move(fetch);
  // The wait for the store is part of the read, so an exception from it leaves the step before the
  // fetched values are returned.
  auto store = local->cachePreferences(preferences.values);
  co_await std::move(store);
  co_return preferences;
}

// Online the count is the backend's own figure, not a tally of cached recommendations: if it
// answers 7, then 7 is handed to the cache and 7 is returned.
QCoro::Task<qint64> unreadCountStep(Remote remote, Local local, Network network) {
  auto ask = connected(network);
  const bool online = co_await std::move(ask);
  if (!online) {
    auto cachedTask = local->getCachedUnreadCount();
    const qint64 cached = co_await std::move(cachedTask);
    co_return cached;
  }
  auto fetch = remote->getUnreadCount();
  const qint64 count = co_await std::move(fetch);
  auto store = local->cacheUnreadCount(count);
  co_await std::move(store);
  co_return count;
}

QCoro::Task<void> markAllStep(Remote remote, Local local) {
  auto tell = remote->markAllAsRead();
  // A backend failure is rethrown by this wait, which skips the local marking below and leaves the
  // cache as it was.
  co_await std::move(tell);
  auto mark = local->markAllAsRead();
  co_await std::move(mark);
}

// Both branches fill the same list of models, so fetched and cached entries go through one
// conversion to entities. The cache is given the models, not the entities, and an empty list
// simply gives an empty answer.
QCoro::Task<QList<P2PRecommendationEntity>> recommendationsStep(Remote remote, Local local, Network network) {
  auto ask = connected(network);
  const bool online = co_await std::move(ask);
  QList<P2PRecommendationModel> models;
  if (online) {
    auto fetch = remote->getRecommendations();
    models = co_await std::move(fetch);
    auto store = local->cacheRecommendations(models);
    co_await std::move(store);
  } else {
    auto cachedTask = local->getCachedRecommendations();
    models = co_await std::move(cachedTask);
  }
  QList<P2PRecommendationEntity> entities;
  entities.reserve(models.size());
  for (const P2PRecommendationModel& m : models) entities.append(m.toEntity());
  co_return entities;
}

// The id is a copy held in the coroutine frame, since it is needed again for the cache after the
// wait for the backend.
QCoro::Task<void> markOneStep(Remote remote, Local local, QString id) {
  auto tell = remote->markAsRead(id);
  co_await std::move(tell);
  auto mark = local->markAsRead(id);
  co_await std::move(mark);
}

QCoro::Task<void> deleteStep(Remote remote, Local local, QString id) {
  auto tell = remote->deleteRecommendation(id);
  co_await std::move(tell);
  auto remove = local->removeRecommendation(id);
  co_await std::move(remove);
}

// The cache receives the same values that were sent, without reading them back from the backend.
QCoro::Task<void> updatePreferencesStep(Remote remote, Local local, Json preferences) {
  auto tell = remote->updatePreferences(preferences);
  co_await std::move(tell);
  auto store = local->cachePreferences(preferences);
  co_await std::move(store);
}

}  // namespace

P2PRecommendationRepositoryImpl::P2PRecommendationRepositoryImpl(Remote remote, Local local, Network network)
    : remote_(std::move(remote)), local_(std::move(local)), network_(std::move(network)) {}

QCoro::Task<Result<P2PRecommendationPreferences>> P2PRecommendationRepositoryImpl::getPreferences() {
  // The std::function type is spelled out because recommendationCall deduces T from it; a bare
  // lambda would not allow that deduction.
  std::function<QCoro::Task<P2PRecommendationPreferences>()> call =
      [remote = remote_, local = local_, network = network_] { return preferencesStep(remote, local, network); };
  return recommendationCall(std::move(call));
}

QCoro::Task<Result<qint64>> P2PRecommendationRepositoryImpl::getUnreadCount() {
  std::function<QCoro::Task<qint64>()> call = [remote = remote_, local = local_, network = network_] {
    return unreadCountStep(remote, local, network);
  };
  return recommendationCall(std::move(call));
}

QCoro::Task<Result<void>> P2PRecommendationRepositoryImpl::markAllAsRead() {
  // Offline it is refused: marked in the cache alone, the backend's unread
  // count would bring the marks back at the next online read.
  std::function<QCoro::Task<void>()> call = [remote = remote_, local = local_] { return markAllStep(remote, local); };
  return recommendationCall(std::move(call), network_.get());
}

QCoro::Task<Result<QList<P2PRecommendationEntity>>> P2PRecommendationRepositoryImpl::getRecommendations() {
  std::function<QCoro::Task<QList<P2PRecommendationEntity>>()> call =
      [remote = remote_, local = local_, network = network_] { return recommendationsStep(remote, local, network); };
  return recommendationCall(std::move(call));
}

QCoro::Task<Result<void>> P2PRecommendationRepositoryImpl::markAsRead(QString id) {
  // The id is captured by copy: this method returns its task at once, and the parameter ends with
  // it while the call may still be waiting.
  std::function<QCoro::Task<void>()> call = [remote = remote_, local = local_, id] {
    return markOneStep(remote, local, id);
  };
  return recommendationCall(std::move(call), network_.get());
}

QCoro::Task<Result<void>> P2PRecommendationRepositoryImpl::deleteRecommendation(QString id) {
  std::function<QCoro::Task<void>()> call = [remote = remote_, local = local_, id] {
    return deleteStep(remote, local, id);
  };
  return recommendationCall(std::move(call), network_.get());
}

QCoro::Task<Result<void>> P2PRecommendationRepositoryImpl::updatePreferences(P2PRecommendationPreferences preferences) {
  // Only the JSON inside the struct is captured, as the data sources take the bare values.
  std::function<QCoro::Task<void>()> call = [remote = remote_, local = local_, values = preferences.values] {
    return updatePreferencesStep(remote, local, values);
  };
  return recommendationCall(std::move(call), network_.get());
}

// The argument is unnamed because it is not read. No gate is passed, so the answer is the same
// failure online and offline.
QCoro::Task<Result<void>> P2PRecommendationRepositoryImpl::createPriceAlert(P2PRecommendationPreferences) {
  std::function<QCoro::Task<void>()> call = []() -> QCoro::Task<void> {
    throw NotAvailableException(QStringLiteral("P2P price alert creation"));
    // Never reached, but its presence makes the lambda a coroutine: the exception is then stored
    // in the task and rethrown where it is awaited, instead of escaping from the call itself.
    co_return;
  };
  return recommendationCall(std::move(call));
}

}  // namespace qv::p2p
