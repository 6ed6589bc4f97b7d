#pragma once

#include <QCoro/QCoroTask>

#include "core/errors/failures.h"
#include "features/p2p/domain/entities/p2p_matching_entities.h"

namespace qv::p2p {

// The backend scores the offers that fit a trader's criteria, and judges a P2P
// price against the market. Each answer is a value or a Failure.
class P2PMatchingRepository {
 public:
  virtual ~P2PMatchingRepository() = default;
  virtual QCoro::Task<Result<GuidedMatchingResponse>> findMatches(GuidedMatchingParams params) = 0;
  virtual QCoro::Task<Result<PriceComparisonResponse>> comparePrices(ComparePricesParams params) = 0;
};

}  // namespace qv::p2p
