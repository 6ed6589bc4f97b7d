/*
 * Bodies of the crypto deposit use cases declared through QV_REPOSITORY_USE_CASE. Nearly all await
 * one repository method and return its Result untouched, failures included. The exception is the
 * futures token lookup, which fetches the whole currency list and filters it here.
 */
#include "features/wallet/domain/usecases/deposit_usecases.h"

namespace qv::wallet {

QCoro::Task<Result<QList<SpotCurrencyEntity>>> GetSpotCurrenciesUseCase::call(NoParams) {
  co_return co_await repository_->getSpotCurrencies();
}

QCoro::Task<Result<QList<SpotNetworkEntity>>> GetSpotNetworksUseCase::call(GetSpotNetworksParams params) {
  // The parameters are taken by value and so live in the coroutine's frame across the await; a
  // reference could outlast the caller's object.
  co_return co_await repository_->getSpotNetworks(std::move(params));
}

QCoro::Task<Result<SpotDepositAddressEntity>> GenerateSpotDepositAddressUseCase::call(
    GenerateSpotDepositAddressParams params) {
  co_return co_await repository_->generateSpotDepositAddress(std::move(params));
}

QCoro::Task<Result<SpotDepositTransactionEntity>> CreateSpotDepositUseCase::call(CreateSpotDepositParams params) {
  co_return co_await repository_->createSpotDeposit(std::move(params));
}

QCoro::Task<Result<SpotDepositTransactionEntity>> VerifySpotDepositUseCase::call(VerifySpotDepositParams params) {
  co_return co_await repository_->verifySpotDeposit(std::move(params));
}

QCoro::Task<Result<QStringList>> GetEcoCurrenciesUseCase::call(NoParams) {
  co_return co_await repository_->getEcoCurrencies();
}

QCoro::Task<Result<QList<EcoTokenEntity>>> GetEcoTokensUseCase::call(GetEcoTokensParams params) {
  co_return co_await repository_->getEcoTokens(std::move(params));
}

QCoro::Task<Result<EcoDepositAddressEntity>> GenerateEcoAddressUseCase::call(GenerateEcoAddressParams params) {
  co_return co_await repository_->generateEcoAddress(std::move(params));
}

QCoro::Task<Result<QList<EcoTokenEntity>>> GetFuturesCurrenciesUseCase::call(NoParams) {
  co_return co_await repository_->getFuturesCurrencies();
}

QCoro::Task<Result<QList<EcoTokenEntity>>> GetFuturesTokensUseCase::call(GetFuturesTokensParams params) {
  // Only the requested text is upper-cased: "usdt" finds tokens whose currency is "USDT". The
  // token's own currency is compared just as the repository gave it.
  const QString currency = params.currency.toUpper();
  // The repository offers no lookup by currency, so each call fetches the full list.
  const Result<QList<EcoTokenEntity>> tokens = co_await repository_->getFuturesCurrencies();
  // Passing the error on keeps a failed fetch distinct from a currency without tokens.
  if (!tokens) co_return fail(tokens.error());
  QList<EcoTokenEntity> matching;
  for (const EcoTokenEntity& token : *tokens)
    if (token.currency == currency) matching.append(token);
  // No match is a success with an empty list; matches keep the repository's order.
  co_return matching;
}

QCoro::Task<Result<FuturesDepositAddressEntity>> GenerateFuturesAddressUseCase::call(
    GenerateFuturesAddressParams params) {
  co_return co_await repository_->generateFuturesAddress(std::move(params));
}

}  // namespace qv::wallet
