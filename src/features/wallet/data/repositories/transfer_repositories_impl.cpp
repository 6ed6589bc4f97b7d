/*
 * Implements the transfer and withdrawal repositories over their remote sources. Each method wraps
 * one request in a Call and gives it to serverMapped, which runs it through repoCall with the
 * server-only failure mapping and the network check. Where the source returns models, a helper
 * coroutine converts them to entities first; the other results pass through unchanged. Transfer
 * currencies and wallet balance need a valid wallet type, and a bad one ends the call before
 * serverMapped is reached.
 */
#include "features/wallet/data/repositories/transfer_repositories_impl.h"

#include <functional>

#include "core/errors/repo_call.h"
#include "core/network/network_info.h"
#include "features/wallet/data/datasources/transfer_sources.h"

namespace qv::wallet {

namespace {

// Callers spell out this type for their closures because serverMapped deduces T from it; a bare
// lambda would give the compiler nothing to deduce from.
template <class T>
using Call = std::function<QCoro::Task<T>()>;

// The network pointer is borrowed from the repository's shared_ptr, so something must keep that
// NetworkInfo alive until the task ends. The call is taken by value and moved on, which leaves no
// reference to the caller's variable.
template <class T>
QCoro::Task<Result<T>> serverMapped(Call<T> call, NetworkInfo* network) {
  auto task = repoCall<T>(FailureMapping::serverOnly(), std::move(call), {network});
  co_return co_await std::move(task);
}

template <class Model>
auto entitiesOf(const QList<Model>& models) {
  // The element type comes from an unevaluated decltype, so first() never runs and an empty list
  // simply gives an empty list.
  QList<decltype(models.first().toEntity())> entities;
  for (const Model& model : models) entities.append(model.toEntity());
  return entities;
}

QCoro::Task<QList<TransferOptionEntity>> transferOptions(std::shared_ptr<TransferRemoteDataSource> remote) {
  const QList<TransferOptionModel> models = co_await remote->getTransferOptions();
  co_return entitiesOf(models);
}

QCoro::Task<QList<CurrencyOptionEntity>> transferCurrencies(std::shared_ptr<TransferRemoteDataSource> remote,
                                                            WalletType type) {
  const QList<CurrencyOptionModel> models = co_await remote->getTransferCurrencies(type);
  co_return entitiesOf(models);
}

// Keeps just the currencies with a known balance above zero, in the order received. With balances
// 5, 0 and none, only the first remains.
QCoro::Task<QList<CurrencyOptionEntity>> positiveCurrencies(std::shared_ptr<WithdrawRemoteDataSource> remote,
                                                            QString walletType) {
  const QList<CurrencyOptionModel> models = co_await remote->getWithdrawCurrencies(std::move(walletType));
  QList<CurrencyOptionEntity> kept;
  // The loop iterates over a temporary list, which the range-based for keeps alive until the loop
  // ends.
  for (const CurrencyOptionEntity& option : entitiesOf(models))
    if (option.balance && *option.balance > 0) kept.append(option);
  co_return kept;
}

// Upper-casing first makes the match ignore case, so "spot" is looked up as "SPOT". An unknown
// name gives an empty optional, which callers must test before dereferencing.
std::optional<WalletType> walletTypeOfText(const QString& text) {
  return walletTypeFromName(text.toUpper());
}

// Quotes the text as the caller gave it, not the upper-cased form: "abc" gives "Invalid wallet
// type: abc".
Failure invalidWalletType(const QString& text) {
  return ValidationFailure(QStringLiteral("Invalid wallet type: ") + text);
}

}  // namespace

QCoro::Task<Result<QList<TransferOptionEntity>>> TransferRepositoryImpl::getTransferOptions() {
  Call<QList<TransferOptionEntity>> call = [remote = remote_] { return transferOptions(remote); };
  auto task = serverMapped(std::move(call), network_.get());
  co_return co_await std::move(task);
}

QCoro::Task<Result<QList<CurrencyOptionEntity>>> TransferRepositoryImpl::getTransferCurrencies(
    GetTransferCurrenciesParams params) {
  // Any other text would read as SPOT and list another wallet type's currencies.
  const std::optional<WalletType> type = walletTypeOfText(params.walletType);
  // Returning here keeps the failure a ValidationFailure, because it bypasses the server-only
  // mapping.
  if (!type) co_return fail(invalidWalletType(params.walletType));
  Call<QList<CurrencyOptionEntity>> call = [remote = remote_, type = *type] {
    return transferCurrencies(remote, type);
  };
  auto task = serverMapped(std::move(call), network_.get());
  co_return co_await std::move(task);
}

QCoro::Task<Result<double>> TransferRepositoryImpl::getWalletBalance(GetWalletBalanceParams params) {
  const std::optional<WalletType> type = walletTypeOfText(params.walletType);
  if (!type) co_return fail(invalidWalletType(params.walletType));
  // Captures the parsed type and a copy of the currency, so the closure does not depend on params.
  Call<double> call = [remote = remote_, type = *type, currency = params.currency] {
    return remote->getWalletBalance(type, currency);
  };
  auto task = serverMapped(std::move(call), network_.get());
  co_return co_await std::move(task);
}

QCoro::Task<Result<TransferResponseEntity>> TransferRepositoryImpl::createTransfer(TransferRequestEntity request) {
  Call<TransferResponseEntity> call = [remote = remote_, request] { return remote->createTransfer(request); };
  auto task = serverMapped(std::move(call), network_.get());
  co_return co_await std::move(task);
}

// The wallet type goes to the source as given, with no parsing or upper-casing here, unlike in the
// transfer methods.
QCoro::Task<Result<QList<CurrencyOptionEntity>>> WithdrawRepositoryImpl::getWithdrawCurrencies(QString walletType) {
  Call<QList<CurrencyOptionEntity>> call = [remote = remote_, walletType] {
    return positiveCurrencies(remote, walletType);
  };
  auto task = serverMapped(std::move(call), network_.get());
  co_return co_await std::move(task);
}

QCoro::Task<Result<QList<WithdrawMethodEntity>>> WithdrawRepositoryImpl::getWithdrawMethods(
    GetWithdrawMethodsParams params) {
  Call<QList<WithdrawMethodEntity>> call = [remote = remote_, params] { return remote->getWithdrawMethods(params); };
  auto task = serverMapped(std::move(call), network_.get());
  co_return co_await std::move(task);
}

// The closure holds its own copy of the request, and the source's response is returned without
// conversion.
QCoro::Task<Result<WithdrawResponseEntity>> WithdrawRepositoryImpl::submitWithdraw(WithdrawRequestEntity request) {
  Call<WithdrawResponseEntity> call = [remote = remote_, request] { return remote->submitWithdraw(request); };
  auto task = serverMapped(std::move(call), network_.get());
  co_return co_await std::move(task);
}

}  // namespace qv::wallet
