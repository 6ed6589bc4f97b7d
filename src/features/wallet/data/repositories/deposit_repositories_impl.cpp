/*
 * Runs the SPOT, ECO and FUTURES deposit requests against their remote sources and packs the
 * outcome, value or Failure, into a Result. Each asynchronous method builds a callable that copies
 * the remote pointer and its parameters, then awaits one of two runners: spotCall for SPOT, which
 * has no network check and uses spotFailure, or gatedServerCall for ECO and FUTURES, which goes
 * through repoCall. Small coroutines in between convert models or codes into entities where the
 * source does not already return them. Stopping the ECO monitoring is the one plain synchronous
 * call.
 */
#include "features/wallet/data/repositories/deposit_repositories_impl.h"

#include <functional>

#include "core/errors/exception_text.h"
#include "core/errors/exceptions.h"
#include "core/errors/repo_call.h"
#include "core/network/network_info.h"
#include "features/wallet/data/datasources/deposit_currency_sources.h"

namespace qv::wallet {

namespace {

// A callable rather than a ready task, so the request starts inside the runner, where its errors
// are caught.
template <class T>
using Call = std::function<QCoro::Task<T>()>;

// SPOT's mapping: network failures stay network failures, everything else
// (not-available aside) is a server failure with the error's text.
Failure spotFailure(const std::exception_ptr& error) {
  // The shared mapping comes first and is changed in one case: an Unknown result becomes a
  // ServerFailure with the same message. A record that does not convert, for example, maps to
  // Unknown and leaves here as a ServerFailure, while a NetworkException keeps its NetworkFailure.
  const Failure mapped = FailureMapping::serverNetworkUnknown().map(error);
  try {
    // Rethrowing is how the type behind an exception_ptr is tested; a NotAvailableException keeps
    // its mapping even if that is Unknown.
    std::rethrow_exception(error);
  } catch (const NotAvailableException&) {
    return mapped;
  } catch (...) {
  }
  if (mapped.kind() == Failure::Kind::Unknown) return ServerFailure(mapped.message());
  return mapped;
}

// Takes the callable by value, so it lives in the coroutine frame until the request is done. The
// catch-all also covers errors thrown by call() before it has given back a task.
template <class T>
QCoro::Task<Result<T>> spotCall(Call<T> call) {
  std::exception_ptr error;
  try {
    co_return Result<T>(co_await call());
  } catch (...) {
    error = std::current_exception();
  }
  co_return fail(spotFailure(error));
}

// network is held by value here because repoCall gets a raw pointer to it; the frame keeps the
// object alive until the awaited task ends.
template <class T>
QCoro::Task<Result<T>> gatedServerCall(std::shared_ptr<NetworkInfo> network, Call<T> call) {
  auto task = repoCall<T>(FailureMapping::serverOnly(), std::move(call), {network.get()});
  co_return co_await std::move(task);
}

QCoro::Task<QList<SpotCurrencyEntity>> spotCurrencies(std::shared_ptr<SpotDepositRemoteDataSource> remote) {
  const QList<SpotCurrencyModel> models = co_await remote->fetchSpotCurrencies();
  QList<SpotCurrencyEntity> currencies;
  for (const SpotCurrencyModel& model : models) currencies.append(model.toEntity());
  co_return currencies;
}

// The source yields bare codes; futuresToken makes the full token from each, in the same order.
QCoro::Task<QList<EcoTokenEntity>> futuresTokens(std::shared_ptr<FuturesDepositRemoteDataSource> remote) {
  const QStringList codes = co_await remote->getFuturesCurrencies();
  QList<EcoTokenEntity> tokens;
  for (const QString& code : codes) tokens.append(futuresToken(code));
  co_return tokens;
}

// deposit is taken by value and moved on, since the lambda in startMonitoring keeps its own copy.
QCoro::Task<EcoMonitor> openMonitor(std::shared_ptr<EcoDepositRemoteDataSource> remote, EcoMonitoredDeposit deposit) {
  // Named before it goes into the record: g++ 12 destroys a co_await result
  // written inside braces twice, which let the stream go while still in use.
  std::shared_ptr<EcoVerificationStream> stream = co_await remote->startMonitoring(std::move(deposit));
  co_return EcoMonitor{std::move(stream)};
}

}  // namespace

QCoro::Task<Result<QList<SpotCurrencyEntity>>> SpotDepositRepositoryImpl::getSpotCurrencies() {
  Call<QList<SpotCurrencyEntity>> call = [remote = remote_] { return spotCurrencies(remote); };
  auto task = spotCall(std::move(call));
  co_return co_await std::move(task);
}

// The remote call's task is handed back as it is, without a local coroutine, as the source already
// gives entities.
QCoro::Task<Result<QList<SpotNetworkEntity>>> SpotDepositRepositoryImpl::getSpotNetworks(GetSpotNetworksParams params) {
  Call<QList<SpotNetworkEntity>> call = [remote = remote_, params] { return remote->fetchSpotNetworks(params); };
  auto task = spotCall(std::move(call));
  co_return co_await std::move(task);
}

QCoro::Task<Result<SpotDepositAddressEntity>> SpotDepositRepositoryImpl::generateSpotDepositAddress(
    GenerateSpotDepositAddressParams params) {
  Call<SpotDepositAddressEntity> call = [remote = remote_, params] {
    return remote->generateSpotDepositAddress(params);
  };
  auto task = spotCall(std::move(call));
  co_return co_await std::move(task);
}

QCoro::Task<Result<SpotDepositTransactionEntity>> SpotDepositRepositoryImpl::createSpotDeposit(
    CreateSpotDepositParams params) {
  Call<SpotDepositTransactionEntity> call = [remote = remote_, params] { return remote->createSpotDeposit(params); };
  auto task = spotCall(std::move(call));
  co_return co_await std::move(task);
}

QCoro::Task<Result<SpotDepositTransactionEntity>> SpotDepositRepositoryImpl::verifySpotDeposit(
    VerifySpotDepositParams params) {
  Call<SpotDepositTransactionEntity> call = [remote = remote_, params] { return remote->verifySpotDeposit(params); };
  auto task = spotCall(std::move(call));
  co_return co_await std::move(task);
}

QCoro::Task<Result<QStringList>> EcoDepositRepositoryImpl::getEcoCurrencies() {
  Call<QStringList> call = [remote = remote_] { return remote->fetchEcoCurrencies(); };
  auto task = gatedServerCall(network_, std::move(call));
  co_return co_await std::move(task);
}

QCoro::Task<Result<QList<EcoTokenEntity>>> EcoDepositRepositoryImpl::getEcoTokens(GetEcoTokensParams params) {
  Call<QList<EcoTokenEntity>> call = [remote = remote_, params] { return remote->fetchEcoTokens(params); };
  auto task = gatedServerCall(network_, std::move(call));
  co_return co_await std::move(task);
}

QCoro::Task<Result<EcoDepositAddressEntity>> EcoDepositRepositoryImpl::generateEcoAddress(
    GenerateEcoAddressParams params) {
  Call<EcoDepositAddressEntity> call = [remote = remote_, params] { return remote->generateEcoAddress(params); };
  auto task = gatedServerCall(network_, std::move(call));
  co_return co_await std::move(task);
}

QCoro::Task<Result<EcoMonitor>> EcoDepositRepositoryImpl::startMonitoring(EcoMonitoredDeposit deposit) {
  Call<EcoMonitor> call = [remote = remote_, deposit] { return openMonitor(remote, deposit); };
  auto task = gatedServerCall(network_, std::move(call));
  co_return co_await std::move(task);
}

QCoro::Task<Result<void>> EcoDepositRepositoryImpl::unlockAddress(QString address) {
  Call<void> call = [remote = remote_, address] { return remote->unlockAddress(address); };
  auto task = gatedServerCall(network_, std::move(call));
  co_return co_await std::move(task);
}

// Calls the source directly: there is no network check before it, and no Result, so an exception
// from dispose would reach the caller.
void EcoDepositRepositoryImpl::stopMonitoring() {
  remote_->dispose();
}

QCoro::Task<Result<QList<EcoTokenEntity>>> FuturesDepositRepositoryImpl::getFuturesCurrencies() {
  Call<QList<EcoTokenEntity>> call = [remote = remote_] { return futuresTokens(remote); };
  auto task = gatedServerCall(network_, std::move(call));
  co_return co_await std::move(task);
}

QCoro::Task<Result<FuturesDepositAddressEntity>> FuturesDepositRepositoryImpl::generateFuturesAddress(
    GenerateFuturesAddressParams params) {
  Call<FuturesDepositAddressEntity> call = [remote = remote_, params] {
    return remote->generateFuturesAddress(params);
  };
  auto task = gatedServerCall(network_, std::move(call));
  co_return co_await std::move(task);
}

}  // namespace qv::wallet
