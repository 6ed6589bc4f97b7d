/*
 * Wraps the repository's level query as a use case without parameters; it returns the repository's
 * own task and adds no caching, sorting or error handling.
 */
#pragma once

#include <memory>

#include "core/usecases/usecase.h"
#include "features/kyc/domain/repositories/kyc_repository.h"

namespace qv {

class GetKycLevelsUseCase : public UseCase<QList<KycLevelEntity>, NoParams> {
 public:
  explicit GetKycLevelsUseCase(std::shared_ptr<KycRepository> repository) : repository_(std::move(repository)) {}
  QCoro::Task<Result<QList<KycLevelEntity>>> call(NoParams) override { return repository_->getKycLevels(); }

 private:
  std::shared_ptr<KycRepository> repository_;
};

}  // namespace qv
