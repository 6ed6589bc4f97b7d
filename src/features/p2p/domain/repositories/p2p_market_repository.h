#pragma once

#include <QCoro/QCoroTask>
#include <QList>

#include "core/errors/failures.h"
#include "features/p2p/domain/entities/p2p_market_entities.h"

namespace qv::p2p {

// The market overview's facts; each answer is a value or a Failure, never a throw.
class P2PMarketRepository {
 public:
  virtual ~P2PMarketRepository() = default;
  virtual QCoro::Task<Result<P2PMarketStatsEntity>> getMarketStats() = 0;
  // In the order sent.
  virtual QCoro::Task<Result<QList<P2PMarketHighlightEntity>>> getMarketHighlights() = 0;
  virtual QCoro::Task<Result<QList<P2PTopCryptoEntity>>> getTopCryptos() = 0;
  // The same as getTopCryptos.
  virtual QCoro::Task<Result<QList<P2PTopCryptoEntity>>> getTopCurrencies() = 0;
};

}  // namespace qv::p2p
