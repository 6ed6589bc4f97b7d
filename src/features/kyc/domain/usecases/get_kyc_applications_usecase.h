/*
 * Hands a request for the user's applications straight to the repository and returns its task
 * unchanged, so errors arrive inside the Result, as the repository's contract promises.
 */
#pragma once

#include <memory>

#include "core/usecases/usecase.h"
#include "features/kyc/domain/repositories/kyc_repository.h"

namespace qv {

class GetKycApplicationsUseCase : public UseCase<QList<KycApplicationEntity>, NoParams> {
 public:
  explicit GetKycApplicationsUseCase(std::shared_ptr<KycRepository> repository) : repository_(std::move(repository)) {}
  QCoro::Task<Result<QList<KycApplicationEntity>>> call(NoParams) override { return repository_->getKycApplications(); }

 private:
  std::shared_ptr<KycRepository> repository_;
};

}  // namespace qv
