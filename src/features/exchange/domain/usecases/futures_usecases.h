/*
 * Declares one use case class per futures operation through a shared macro, while the matching
 * `call` bodies are written out in the .cpp file. A new operation therefore needs both a line here
 * and a body there.
 */
#pragma once
// The futures section's use cases; each passes its repository's answer on.

#include <memory>

#include "features/exchange/domain/repositories/futures_repositories.h"
#include "features/wallet/domain/usecases/repository_use_case.h"

namespace qv::exchange {

// The arguments are the class name, the repository it calls, the value type inside the Result, and
// the params type; `void` means the call reports only success or failure.
QV_REPOSITORY_USE_CASE(GetFuturesMarketsUseCase, FuturesMarketRepository, QList<FuturesMarketEntity>, NoParams)
QV_REPOSITORY_USE_CASE(PlaceFuturesOrderUseCase, FuturesOrderRepository, FuturesOrderEntity, PlaceFuturesOrderParams)
QV_REPOSITORY_USE_CASE(GetFuturesOrdersUseCase, FuturesOrderRepository, QList<FuturesOrderEntity>,
                       GetFuturesOrdersParams)
QV_REPOSITORY_USE_CASE(CancelFuturesOrderUseCase, FuturesOrderRepository, void, CancelFuturesOrderParams)
QV_REPOSITORY_USE_CASE(ChangeLeverageUseCase, FuturesPositionRepository, void, ChangeLeverageParams)
QV_REPOSITORY_USE_CASE(GetFuturesPositionsUseCase, FuturesPositionRepository, QList<FuturesPositionEntity>,
                       GetFuturesPositionsParams)
QV_REPOSITORY_USE_CASE(ClosePositionUseCase, FuturesPositionRepository, void, ClosePositionParams)

}  // namespace qv::exchange
