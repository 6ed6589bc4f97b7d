#pragma once
// The ICO add-on's use cases over IcoRepository.

#include <memory>

#include "core/usecases/usecase.h"
#include "features/ico/domain/repositories/ico_repository.h"

namespace qv::ico {

class IcoUseCaseBase {
 public:
  explicit IcoUseCaseBase(std::shared_ptr<IcoRepository> repository) : repository_(std::move(repository)) {}

 protected:
  std::shared_ptr<IcoRepository> repository_;
};

class GetFeaturedIcoOfferingsUseCase : public UseCase<QList<IcoOfferingEntity>, NoParams>, IcoUseCaseBase {
 public:
  using IcoUseCaseBase::IcoUseCaseBase;
  QCoro::Task<Result<QList<IcoOfferingEntity>>> call(NoParams) override { return repository_->getFeaturedOfferings(); }
};

// No backend call lists them: answers the not-available failure.
class GetIcoTokenTypesUseCase : public UseCase<QList<IcoTokenTypeEntity>, NoParams>, IcoUseCaseBase {
 public:
  using IcoUseCaseBase::IcoUseCaseBase;
  QCoro::Task<Result<QList<IcoTokenTypeEntity>>> call(NoParams) override { return repository_->getTokenTypes(); }
};

// No backend call lists them: answers the not-available failure.
class GetIcoBlockchainsUseCase : public UseCase<QList<IcoBlockchainEntity>, NoParams>, IcoUseCaseBase {
 public:
  using IcoUseCaseBase::IcoUseCaseBase;
  QCoro::Task<Result<QList<IcoBlockchainEntity>>> call(NoParams) override { return repository_->getBlockchains(); }
};

}  // namespace qv::ico
