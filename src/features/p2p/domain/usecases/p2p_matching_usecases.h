#pragma once
// Guided matching and price comparison over P2PMatchingRepository. Each checks
// its input in a fixed order first; the first check that fails gives a
// ValidationFailure with its message, without a request.

#include <memory>

#include "core/usecases/usecase.h"
#include "features/p2p/domain/repositories/p2p_matching_repository.h"

namespace qv::p2p {

class P2PMatchingUseCaseBase {
 public:
  explicit P2PMatchingUseCaseBase(std::shared_ptr<P2PMatchingRepository> repository)
      : repository_(std::move(repository)) {}

 protected:
  std::shared_ptr<P2PMatchingRepository> repository_;
};

// Trade type (buy or sell, any case), cryptocurrency, amount above 0 (NaN passes),
// a payment method, price preference (best, market, average, flexible), trader
// preference (verified, experienced, any, trusted), 1 to 50 results. The location
// is not checked.
class GuidedMatchingUseCase : public UseCase<GuidedMatchingResponse, GuidedMatchingParams>, P2PMatchingUseCaseBase {
 public:
  using P2PMatchingUseCaseBase::P2PMatchingUseCaseBase;
  QCoro::Task<Result<GuidedMatchingResponse>> call(GuidedMatchingParams params) override;
};

// Cryptocurrency, trade type, amount above 0, P2P price above 0.
class ComparePricesUseCase : public UseCase<PriceComparisonResponse, ComparePricesParams>, P2PMatchingUseCaseBase {
 public:
  using P2PMatchingUseCaseBase::P2PMatchingUseCaseBase;
  QCoro::Task<Result<PriceComparisonResponse>> call(ComparePricesParams params) override;
};

}  // namespace qv::p2p
