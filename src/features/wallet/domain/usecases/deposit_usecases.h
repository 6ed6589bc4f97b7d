/*
 * Declares the crypto deposit use cases, one macro line for each class, giving its name,
 * repository interface, result type and parameter type. The macro only declares call(), so a new
 * line here also needs a call() definition in the .cpp, or the program fails to link. A use case
 * sees just the interface of its own flow: spot, ECO or futures.
 */
#pragma once
// The use cases of the crypto deposit flows; each passes its repository's answer on.

#include <memory>

#include "features/wallet/domain/repositories/deposit_repositories.h"
#include "features/wallet/domain/usecases/repository_use_case.h"

namespace qv::wallet {

// Expands to a class derived from UseCase<QList<SpotCurrencyEntity>, NoParams>, built from a
// shared_ptr to a SpotDepositRepository. NoParams marks a use case without input, though call()
// still takes the argument.
QV_REPOSITORY_USE_CASE(GetSpotCurrenciesUseCase, SpotDepositRepository, QList<SpotCurrencyEntity>, NoParams)
QV_REPOSITORY_USE_CASE(GetSpotNetworksUseCase, SpotDepositRepository, QList<SpotNetworkEntity>, GetSpotNetworksParams)
QV_REPOSITORY_USE_CASE(GenerateSpotDepositAddressUseCase, SpotDepositRepository, SpotDepositAddressEntity,
                       GenerateSpotDepositAddressParams)
QV_REPOSITORY_USE_CASE(CreateSpotDepositUseCase, SpotDepositRepository, SpotDepositTransactionEntity,
                       CreateSpotDepositParams)
QV_REPOSITORY_USE_CASE(VerifySpotDepositUseCase, SpotDepositRepository, SpotDepositTransactionEntity,
                       VerifySpotDepositParams)
QV_REPOSITORY_USE_CASE(GetEcoCurrenciesUseCase, EcoDepositRepository, QStringList, NoParams)
QV_REPOSITORY_USE_CASE(GetEcoTokensUseCase, EcoDepositRepository, QList<EcoTokenEntity>, GetEcoTokensParams)
QV_REPOSITORY_USE_CASE(GenerateEcoAddressUseCase, EcoDepositRepository, EcoDepositAddressEntity,
                       GenerateEcoAddressParams)
QV_REPOSITORY_USE_CASE(GetFuturesCurrenciesUseCase, FuturesDepositRepository, QList<EcoTokenEntity>, NoParams)
// The FUTURES tokens whose currency is the given one, upper-cased.
QV_REPOSITORY_USE_CASE(GetFuturesTokensUseCase, FuturesDepositRepository, QList<EcoTokenEntity>, GetFuturesTokensParams)
QV_REPOSITORY_USE_CASE(GenerateFuturesAddressUseCase, FuturesDepositRepository, FuturesDepositAddressEntity,
                       GenerateFuturesAddressParams)

}  // namespace qv::wallet
