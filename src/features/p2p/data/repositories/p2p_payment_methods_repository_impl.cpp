/*
 * Lists payment methods with an offline fallback and sends changes to them. methodsList asks the
 * network once, then either fetches, converts and stores the rows or reads the stored ones; both
 * ways end in paymentMethodsOfRows, so the cache holds raw rows and not entities. Creating,
 * updating and deleting go through methodsCall with the network as gate and do not touch the
 * stored list, which changes only with the next successful fetch.
 */
#include "features/p2p/data/repositories/p2p_payment_methods_repository_impl.h"

#include <functional>

#include "core/errors/repo_call.h"
#include "core/network/network_info.h"
#include "features/p2p/data/datasources/p2p_local_data_source.h"
#include "features/p2p/data/datasources/p2p_remote_data_source.h"
#include "features/p2p/data/models/p2p_offer_answers.h"

namespace qv::p2p {

namespace {

using Remote = std::shared_ptr<P2PRemoteDataSource>;
using Local = std::shared_ptr<P2PLocalDataSource>;
using Network = std::shared_ptr<NetworkInfo>;
using Methods = QList<P2PPaymentMethodEntity>;

// Tasks are named before each wait: g++ 12 mis-destroys temporaries inside a co_await expression.

template <class T>
QCoro::Task<Result<T>> methodsCall(std::function<QCoro::Task<T>()> call, NetworkInfo* gate = nullptr) {
  // methodsList leaves `gate` null because it has checked the connection itself and must be able
  // to read the cache offline. Changes pass the repository's NetworkInfo, which has to live until
  // the task ends.
  auto task = repoCall<T>(FailureMapping::serverUnknown(), std::move(call), {gate});
  co_return co_await std::move(task);
}

QCoro::Task<Methods> fetchMethodsStep(Remote remote, Local local) {
  auto fetch = remote->getPaymentMethods();
  const Json rows = co_await std::move(fetch);
  Methods methods = paymentMethodsOfRows(rows);
  // Storing is awaited inside the try so that its exception is caught here; the fetched methods
  // are returned either way.
  try {
    auto store = local->cachePaymentMethods(rows);
    co_await std::move(store);
  } catch (const std::exception&) {
    // The list arrived: a failed copy only costs reading it offline later.
  }
  co_return methods;
}

QCoro::Task<std::optional<Methods>> cachedMethodsStep(Local local) {
  auto read = local->getCachedPaymentMethods();
  const std::optional<Json> rows = co_await std::move(read);
  // An empty list is treated differently by the two paths: fetched online it is a success with no
  // methods, but read back offline it counts as nothing kept and ends in a NetworkFailure.
  if (!rows || rows->empty()) co_return std::nullopt;
  co_return paymentMethodsOfRows(*rows);
}

QCoro::Task<Result<Methods>> methodsList(Remote remote, Local local, Network network) {
  auto ask = network->isConnected();
  const bool online = co_await std::move(ask);
  if (online) {
    std::function<QCoro::Task<Methods>()> call = [remote, local] { return fetchMethodsStep(remote, local); };
    auto fetched = methodsCall(std::move(call));
    co_return co_await std::move(fetched);
  }
  // Reading through methodsCall turns an exception from the cache or the conversion into a failure
  // Result instead of letting it escape this coroutine.
  std::function<QCoro::Task<std::optional<Methods>>()> read = [local] { return cachedMethodsStep(local); };
  auto readTask = methodsCall(std::move(read));
  const Result<std::optional<Methods>> cached = co_await std::move(readTask);
  // The outer Result tells whether the read worked, the inner optional whether there was a usable
  // list; `**cached` needs both.
  if (!cached) co_return fail(cached.error());
  if (!*cached) co_return fail(NetworkFailure(QStringLiteral("No internet connection")));
  co_return **cached;
}

// Shared by create and update, which both expect the answer to be the single row of the changed
// method.
QCoro::Task<P2PPaymentMethodEntity> methodStep(QCoro::Task<Json> request) {
  const Json row = co_await std::move(request);
  co_return paymentMethodOfRow(row);
}

}  // namespace

// The name is always sent, an optional member only when it is set. With name "Cash" and fees "1%"
// the payload is {"name": "Cash", "fees": "1%"}; unset members are left out, not sent as null. A
// member set to an empty string is still sent.
Json CreatePaymentMethodParams::toPayload() const {
  Json payload = Json::object();
  payload["name"] = json::toStd(name);
  // Holds pointers to the members to avoid copying them; they are valid because the table does not
  // outlive this call.
  const std::pair<const char*, const std::optional<QString>*> members[] = {{"description", &description},
                                                                           {"instructions", &instructions},
                                                                           {"processingTime", &processingTime},
                                                                           {"fees", &fees},
                                                                           {"icon", &icon}};
  for (const auto& [key, value] : members)
    if (*value) payload[key] = json::toStd(**value);
  return payload;
}

P2PPaymentMethodsRepositoryImpl::P2PPaymentMethodsRepositoryImpl(Remote remote, Local local, Network network)
    : remote_(std::move(remote)), local_(std::move(local)), network_(std::move(network)) {}

QCoro::Task<Result<Methods>> P2PPaymentMethodsRepositoryImpl::getPaymentMethods() {
  return methodsList(remote_, local_, network_);
}

QCoro::Task<Result<P2PPaymentMethodEntity>> P2PPaymentMethodsRepositoryImpl::createPaymentMethod(
    CreatePaymentMethodParams params) {
  std::function<QCoro::Task<P2PPaymentMethodEntity>()> call = [remote = remote_, payload = params.toPayload()] {
    return methodStep(remote->createPaymentMethod(payload));
  };
  return methodsCall(std::move(call), network_.get());
}

QCoro::Task<Result<P2PPaymentMethodEntity>> P2PPaymentMethodsRepositoryImpl::updatePaymentMethod(
    UpdatePaymentMethodParams params) {
  // The id travels as its own argument, apart from the payload. Both are copied out of `params`,
  // so the lambda stays valid after this method returns.
  std::function<QCoro::Task<P2PPaymentMethodEntity>()> call = [remote = remote_, id = params.id,
                                                               payload = params.method.toPayload()] {
    return methodStep(remote->updatePaymentMethod(id, payload));
  };
  return methodsCall(std::move(call), network_.get());
}

QCoro::Task<Result<void>> P2PPaymentMethodsRepositoryImpl::deletePaymentMethod(QString id) {
  // Returns the data source's task as it is, since a deletion has no row to convert.
  std::function<QCoro::Task<void>()> call = [remote = remote_, id] { return remote->deletePaymentMethod(id); };
  return methodsCall(std::move(call), network_.get());
}

}  // namespace qv::p2p
