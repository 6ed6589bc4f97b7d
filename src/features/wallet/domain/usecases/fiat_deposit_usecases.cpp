/*
 * Bodies of the fiat deposit, price and balance use cases. All but one simply await the matching
 * repository method and return its Result, so errors pass through unchanged. The balance lookup
 * first checks the wallet type and can fail before the repository is reached.
 */
#include "features/wallet/domain/usecases/fiat_deposit_usecases.h"

#include "features/wallet/domain/entities/wallet_entity.h"

namespace qv::wallet {

QCoro::Task<Result<QList<CurrencyOptionEntity>>> GetCurrencyOptionsUseCase::call(GetCurrencyOptionsParams params) {
  co_return co_await repository_->getCurrencyOptions(params);
}

QCoro::Task<Result<DepositMethodsResult>> GetDepositMethodsUseCase::call(GetDepositMethodsParams params) {
  co_return co_await repository_->getDepositMethods(std::move(params));
}

QCoro::Task<Result<DepositTransactionEntity>> CreateFiatDepositUseCase::call(CreateFiatDepositParams params) {
  co_return co_await repository_->createFiatDeposit(std::move(params));
}

QCoro::Task<Result<PaymentSessionEntity>> CreateStripePaymentIntentUseCase::call(
    CreateStripePaymentIntentParams params) {
  co_return co_await repository_->createStripePaymentIntent(std::move(params));
}

QCoro::Task<Result<DepositTransactionEntity>> VerifyStripePaymentUseCase::call(VerifyStripePaymentParams params) {
  co_return co_await repository_->verifyStripePayment(std::move(params));
}

QCoro::Task<Result<PaymentSessionEntity>> CreatePayPalOrderUseCase::call(CreatePayPalOrderParams params) {
  co_return co_await repository_->createPayPalOrder(std::move(params));
}

QCoro::Task<Result<DepositTransactionEntity>> VerifyPayPalPaymentUseCase::call(VerifyPayPalPaymentParams params) {
  co_return co_await repository_->verifyPayPalPayment(std::move(params));
}

QCoro::Task<Result<double>> GetCurrencyPriceUseCase::call(GetCurrencyPriceParams params) {
  co_return co_await repository_->getCurrencyPrice(std::move(params));
}

// Upper-casing before the exact name match makes the check ignore letter case: "spot" becomes
// "SPOT" and passes, while "savings" or an empty text fails. parseWalletType could not serve here,
// since its fallback turns unknown text into SPOT. The failure message quotes the text as the
// caller wrote it.
QCoro::Task<Result<double>> GetCurrencyWalletBalanceUseCase::call(GetCurrencyWalletBalanceParams params) {
  // Any other text would read as SPOT and answer another wallet's balance.
  if (!walletTypeFromName(params.walletType.toUpper()))
    co_return fail(ValidationFailure(QStringLiteral("Invalid wallet type: ") + params.walletType));
  // The upper-cased text served the check only; the repository gets the original spelling.
  co_return co_await repository_->getWalletBalance(std::move(params));
}

}  // namespace qv::wallet
