/*
 * Turns market requests into Results holding domain entities. A public call wraps its request in a
 * std::function, and marketCall passes that to repoCall with the network check. The models are
 * awaited and converted inside the wrapped call, so an exception from fetching or from toEntity is
 * mapped to a failure as well. No answer is stored here: a repeated call asks the data source
 * again.
 */
#include "features/p2p/data/repositories/p2p_market_repository_impl.h"

#include <functional>

#include "core/errors/repo_call.h"
#include "core/network/network_info.h"
#include "features/p2p/data/datasources/p2p_local_data_source.h"
#include "features/p2p/data/datasources/p2p_market_remote_data_source.h"
#include "features/p2p/data/datasources/p2p_remote_data_source.h"

namespace qv::p2p {

namespace {

template <class Model>
using MarketEntityOf = decltype(std::declval<const Model&>().toEntity());

// Keeps the order and count of the models; an empty answer gives an empty list. A failed request
// throws at the await, so the caller gets no partial list.
template <class Model>
QCoro::Task<QList<MarketEntityOf<Model>>> marketEntities(QCoro::Task<QList<Model>> fetch) {
  const QList<Model> models = co_await std::move(fetch);
  QList<MarketEntityOf<Model>> entities;
  entities.reserve(models.size());
  for (const Model& model : models) entities.append(model.toEntity());
  co_return entities;
}

QCoro::Task<P2PMarketStatsEntity> marketStatsEntity(QCoro::Task<P2PMarketStatsModel> fetch) {
  const P2PMarketStatsModel model = co_await std::move(fetch);
  co_return model.toEntity();
}

template <class T>
QCoro::Task<Result<T>> marketCall(std::shared_ptr<NetworkInfo> network, std::function<QCoro::Task<T>()> call) {
  // `network` came in by value, so this coroutine holds a share of it and the raw pointer given to
  // repoCall stays valid until the await ends.
  auto task = repoCall<T>(FailureMapping::serverUnknown(), std::move(call), {network.get()});
  co_return co_await std::move(task);
}

}  // namespace

P2PMarketRepositoryImpl::P2PMarketRepositoryImpl(std::shared_ptr<P2PRemoteDataSource> remote,
                                                 std::shared_ptr<P2PLocalDataSource> local,
                                                 std::shared_ptr<NetworkInfo> network,
                                                 std::shared_ptr<P2PMarketRemoteDataSource> market)
    : remote_(std::move(remote)), local_(std::move(local)), network_(std::move(network)), market_(std::move(market)) {}

QCoro::Task<Result<P2PMarketStatsEntity>> P2PMarketRepositoryImpl::getMarketStats() {
  auto market = market_;
  // The type is spelled out because marketCall deduces T from the std::function, which it cannot
  // do from a bare lambda. Capturing `market` instead of `this` keeps the call independent of the
  // repository's lifetime.
  std::function<QCoro::Task<P2PMarketStatsEntity>()> call = [market] {
    return marketStatsEntity(market->getMarketStats());
  };
  return marketCall(network_, std::move(call));
}

QCoro::Task<Result<QList<P2PMarketHighlightEntity>>> P2PMarketRepositoryImpl::getMarketHighlights() {
  auto market = market_;
  std::function<QCoro::Task<QList<P2PMarketHighlightEntity>>()> call = [market] {
    return marketEntities(market->getMarketHighlights());
  };
  return marketCall(network_, std::move(call));
}

QCoro::Task<Result<QList<P2PTopCryptoEntity>>> P2PMarketRepositoryImpl::getTopCryptos() {
  auto market = market_;
  std::function<QCoro::Task<QList<P2PTopCryptoEntity>>()> call = [market] {
    return marketEntities(market->getTopCryptos());
  };
  return marketCall(network_, std::move(call));
}

// Delegates, so a change to getTopCryptos changes this answer too.
QCoro::Task<Result<QList<P2PTopCryptoEntity>>> P2PMarketRepositoryImpl::getTopCurrencies() {
  return getTopCryptos();
}

}  // namespace qv::p2p
