/*
 * Passes each request for market figures straight to the repository and returns the repository's
 * task unchanged, so values and Failures reach the caller as they were answered. The P2P use cases
 * do the forwarding; the general ones derive from them and add only a type of their own.
 */
#pragma once
// The market overview's use cases, each over P2PMarketRepository.

#include <memory>

#include "core/usecases/usecase.h"
#include "features/p2p/domain/repositories/p2p_market_repository.h"

namespace qv::p2p {

class P2PMarketUseCaseBase {
 public:
  // The repository must not be null: the use cases dereference it without a check.
  explicit P2PMarketUseCaseBase(std::shared_ptr<P2PMarketRepository> repository) : repository_(std::move(repository)) {}

 protected:
  std::shared_ptr<P2PMarketRepository> repository_;
};

class GetP2PMarketStatsUseCase : public UseCase<P2PMarketStatsEntity, NoParams>, P2PMarketUseCaseBase {
 public:
  using P2PMarketUseCaseBase::P2PMarketUseCaseBase;
  QCoro::Task<Result<P2PMarketStatsEntity>> call(NoParams) override { return repository_->getMarketStats(); }
};

class GetP2PMarketHighlightsUseCase : public UseCase<QList<P2PMarketHighlightEntity>, NoParams>, P2PMarketUseCaseBase {
 public:
  using P2PMarketUseCaseBase::P2PMarketUseCaseBase;
  QCoro::Task<Result<QList<P2PMarketHighlightEntity>>> call(NoParams) override {
    return repository_->getMarketHighlights();
  }
};

class GetP2PTopCryptosUseCase : public UseCase<QList<P2PTopCryptoEntity>, NoParams>, P2PMarketUseCaseBase {
 public:
  using P2PMarketUseCaseBase::P2PMarketUseCaseBase;
  // Asks for getTopCurrencies rather than getTopCryptos. The interface defines both as the same
  // list, and GetTopCurrenciesUseCase inherits this call.
  QCoro::Task<Result<QList<P2PTopCryptoEntity>>> call(NoParams) override { return repository_->getTopCurrencies(); }
};

// The general market use cases give the same repository answers as the P2P ones.
class GetMarketStatsUseCase : public GetP2PMarketStatsUseCase {
 public:
  using GetP2PMarketStatsUseCase::GetP2PMarketStatsUseCase;
};

class GetMarketHighlightsUseCase : public GetP2PMarketHighlightsUseCase {
 public:
  using GetP2PMarketHighlightsUseCase::GetP2PMarketHighlightsUseCase;
};

class GetTopCurrenciesUseCase : public GetP2PTopCryptosUseCase {
 public:
  using GetP2PTopCryptosUseCase::GetP2PTopCryptosUseCase;
};

}  // namespace qv::p2p
