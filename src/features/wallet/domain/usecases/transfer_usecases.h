#pragma once
// The use cases of transfers and withdrawals; each passes its repository's answer on.

#include <memory>

#include "features/wallet/domain/repositories/transfer_repositories.h"
#include "features/wallet/domain/usecases/repository_use_case.h"

namespace qv::wallet {

QV_REPOSITORY_USE_CASE(GetTransferOptionsUseCase, TransferRepository, QList<TransferOptionEntity>, NoParams)
// The user's wallets of a type as currency options (value and label the currency).
QV_REPOSITORY_USE_CASE(GetTransferCurrenciesUseCase, TransferRepository, QList<CurrencyOptionEntity>,
                       GetTransferCurrenciesParams)
// The balance of the user's wallet of that type and currency (0 without one).
QV_REPOSITORY_USE_CASE(GetWalletBalanceUseCase, TransferRepository, double, GetWalletBalanceParams)
QV_REPOSITORY_USE_CASE(CreateTransferUseCase, TransferRepository, TransferResponseEntity, TransferRequestEntity)
// Exactly "FIAT", "SPOT", "ECO" or "FUTURES"; any other text gives
// ValidationFailure "Invalid wallet type: <text>" without a request.
QV_REPOSITORY_USE_CASE(GetWithdrawCurrenciesUseCase, WithdrawRepository, QList<CurrencyOptionEntity>,
                       GetWithdrawCurrenciesParams)
QV_REPOSITORY_USE_CASE(GetWithdrawMethodsUseCase, WithdrawRepository, QList<WithdrawMethodEntity>,
                       GetWithdrawMethodsParams)
QV_REPOSITORY_USE_CASE(SubmitWithdrawUseCase, WithdrawRepository, WithdrawResponseEntity, WithdrawRequestEntity)

}  // namespace qv::wallet
