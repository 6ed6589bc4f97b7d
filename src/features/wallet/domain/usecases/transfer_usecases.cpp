/*
 * Hands each transfer or withdrawal request to its repository and returns the answer unchanged,
 * success and failure alike. The withdraw currency lookup adds one step, a check of the wallet
 * type name before the repository is asked. Parameters come in by value, so they live in the
 * coroutine frame and can be moved on into the repository call.
 */
#include "features/wallet/domain/usecases/transfer_usecases.h"

#include "features/wallet/domain/entities/wallet_entity.h"

namespace qv::wallet {

QCoro::Task<Result<QList<TransferOptionEntity>>> GetTransferOptionsUseCase::call(NoParams) {
  co_return co_await repository_->getTransferOptions();
}

QCoro::Task<Result<QList<CurrencyOptionEntity>>> GetTransferCurrenciesUseCase::call(
    GetTransferCurrenciesParams params) {
  co_return co_await repository_->getTransferCurrencies(std::move(params));
}

QCoro::Task<Result<double>> GetWalletBalanceUseCase::call(GetWalletBalanceParams params) {
  co_return co_await repository_->getWalletBalance(std::move(params));
}

QCoro::Task<Result<TransferResponseEntity>> CreateTransferUseCase::call(TransferRequestEntity request) {
  co_return co_await repository_->createTransfer(std::move(request));
}

QCoro::Task<Result<QList<CurrencyOptionEntity>>> GetWithdrawCurrenciesUseCase::call(
    GetWithdrawCurrenciesParams params) {
  // The failure text repeats the name exactly as the caller gave it.
  if (!walletTypeFromName(params.walletType))
    co_return fail(ValidationFailure(QStringLiteral("Invalid wallet type: ") + params.walletType));
  // The repository takes the bare name, not the parameter object.
  co_return co_await repository_->getWithdrawCurrencies(std::move(params.walletType));
}

QCoro::Task<Result<QList<WithdrawMethodEntity>>> GetWithdrawMethodsUseCase::call(GetWithdrawMethodsParams params) {
  co_return co_await repository_->getWithdrawMethods(std::move(params));
}

QCoro::Task<Result<WithdrawResponseEntity>> SubmitWithdrawUseCase::call(WithdrawRequestEntity request) {
  co_return co_await repository_->submitWithdraw(std::move(request));
}

}  // namespace qv::wallet
