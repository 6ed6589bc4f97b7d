#pragma once
// The use cases of fiat deposits and of the currency price and balance lookups;
// each passes its repository's answer on.

#include <memory>

#include "features/wallet/domain/repositories/fiat_deposit_repositories.h"
#include "features/wallet/domain/usecases/repository_use_case.h"

namespace qv::wallet {

QV_REPOSITORY_USE_CASE(GetCurrencyOptionsUseCase, DepositRepository, QList<CurrencyOptionEntity>,
                       GetCurrencyOptionsParams)
QV_REPOSITORY_USE_CASE(GetDepositMethodsUseCase, DepositRepository, DepositMethodsResult, GetDepositMethodsParams)
QV_REPOSITORY_USE_CASE(CreateFiatDepositUseCase, DepositRepository, DepositTransactionEntity, CreateFiatDepositParams)
QV_REPOSITORY_USE_CASE(CreateStripePaymentIntentUseCase, DepositRepository, PaymentSessionEntity,
                       CreateStripePaymentIntentParams)
QV_REPOSITORY_USE_CASE(VerifyStripePaymentUseCase, DepositRepository, DepositTransactionEntity,
                       VerifyStripePaymentParams)
QV_REPOSITORY_USE_CASE(CreatePayPalOrderUseCase, DepositRepository, PaymentSessionEntity, CreatePayPalOrderParams)
QV_REPOSITORY_USE_CASE(VerifyPayPalPaymentUseCase, DepositRepository, DepositTransactionEntity,
                       VerifyPayPalPaymentParams)
QV_REPOSITORY_USE_CASE(GetCurrencyPriceUseCase, CurrencyPriceRepository, double, GetCurrencyPriceParams)
// The available balance of the user's wallet of that currency and type (0
// without one). A type other than FIAT, SPOT, ECO or FUTURES (any case) gives
// ValidationFailure "Invalid wallet type: <type>" without a request.
QV_REPOSITORY_USE_CASE(GetCurrencyWalletBalanceUseCase, CurrencyPriceRepository, double, GetCurrencyWalletBalanceParams)

}  // namespace qv::wallet
