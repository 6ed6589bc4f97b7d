/*
 * Carries fiat deposit and currency price requests to their remote sources and returns each
 * outcome as a Result. Every repository method builds a callable with copies of the remote pointer
 * and its parameters and awaits it through mapped, which applies the server, network or unknown
 * failure mapping. The deposit methods share one macro for this and pass the network check; the
 * price methods write it out and pass none.
 */
#include "features/wallet/data/repositories/fiat_deposit_repositories_impl.h"

#include <functional>

#include "core/errors/repo_call.h"
#include "core/network/network_info.h"
#include "features/wallet/data/datasources/fiat_deposit_sources.h"

namespace qv::wallet {

namespace {

template <class T>
using Call = std::function<QCoro::Task<T>()>;

// The caller must keep network alive until the task ends, since it is a raw pointer; left out, it
// is null and repoCall gets no network object to check.
template <class T>
QCoro::Task<Result<T>> mapped(Call<T> call, NetworkInfo* network = nullptr) {
  auto task = repoCall<T>(FailureMapping::serverNetworkUnknown(), std::move(call), {network});
  co_return co_await std::move(task);
}

// Needed because this source call gives models; the other deposit calls already return entities.
// remote is taken by value to stay alive across the co_await.
QCoro::Task<QList<CurrencyOptionEntity>> currencyOptions(std::shared_ptr<DepositRemoteDataSource> remote,
                                                         GetCurrencyOptionsParams params) {
  const QList<CurrencyOptionModel> models = co_await remote->getCurrencyOptions(params);
  QList<CurrencyOptionEntity> options;
  for (const CurrencyOptionModel& model : models) options.append(model.toEntity());
  co_return options;
}

}  // namespace

// The network gate is read through network_, which the repository keeps alive.
#define QV_DEPOSIT_CALL(Type, expression)                              \
  Call<Type> call = [remote = remote_, params] { return expression; }; \
  auto task = mapped<Type>(std::move(call), network_.get());           \
  co_return co_await std::move(task);

// The macro supplies the whole body and captures a variable named params, so the parameter must
// keep that name. The expression runs inside the lambda, where remote and params mean the captured
// copies.
QCoro::Task<Result<QList<CurrencyOptionEntity>>> DepositRepositoryImpl::getCurrencyOptions(
    GetCurrencyOptionsParams params){QV_DEPOSIT_CALL(QList<CurrencyOptionEntity>, currencyOptions(remote, params))}

QCoro::Task<Result<DepositMethodsResult>> DepositRepositoryImpl::getDepositMethods(GetDepositMethodsParams params){
    QV_DEPOSIT_CALL(DepositMethodsResult, remote->getDepositMethods(params))}

QCoro::Task<Result<DepositTransactionEntity>> DepositRepositoryImpl::createFiatDeposit(CreateFiatDepositParams params){
    QV_DEPOSIT_CALL(DepositTransactionEntity, remote->createFiatDeposit(params))}

QCoro::Task<Result<PaymentSessionEntity>> DepositRepositoryImpl::createStripePaymentIntent(
    CreateStripePaymentIntentParams params){
    QV_DEPOSIT_CALL(PaymentSessionEntity, remote->createStripePaymentIntent(params))}

QCoro::Task<Result<DepositTransactionEntity>> DepositRepositoryImpl::verifyStripePayment(
    VerifyStripePaymentParams params){QV_DEPOSIT_CALL(DepositTransactionEntity, remote->verifyStripePayment(params))}

QCoro::Task<Result<PaymentSessionEntity>> DepositRepositoryImpl::createPayPalOrder(CreatePayPalOrderParams params){
    QV_DEPOSIT_CALL(PaymentSessionEntity, remote->createPayPalOrder(params))}

QCoro::Task<Result<DepositTransactionEntity>> DepositRepositoryImpl::verifyPayPalPayment(
    VerifyPayPalPaymentParams params){QV_DEPOSIT_CALL(DepositTransactionEntity, remote->verifyPayPalPayment(params))}
#undef QV_DEPOSIT_CALL

// The deposit macro does not fit here: it passes network_.get(), while this call leaves mapped's
// network at null.
QCoro::Task<Result<double>> CurrencyPriceRepositoryImpl::getCurrencyPrice(GetCurrencyPriceParams params) {
  Call<double> call = [remote = remote_, params] { return remote->getCurrencyPrice(params); };
  auto task = mapped<double>(std::move(call));
  co_return co_await std::move(task);
}

// Goes through the same source and the same ungated path as getCurrencyPrice, so both report
// errors by the same mapping.
QCoro::Task<Result<double>> CurrencyPriceRepositoryImpl::getWalletBalance(GetCurrencyWalletBalanceParams params) {
  Call<double> call = [remote = remote_, params] { return remote->getWalletBalance(params); };
  auto task = mapped<double>(std::move(call));
  co_return co_await std::move(task);
}

}  // namespace qv::wallet
