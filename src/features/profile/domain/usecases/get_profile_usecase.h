/*
 * Fetches the profile through the repository, handing back its task and result as they are.
 */
#pragma once

#include <memory>

#include "core/usecases/usecase.h"
#include "features/profile/domain/repositories/profile_repository.h"

namespace qv {

class GetProfileUseCase : public UseCase<ProfileModel, NoParams> {
 public:
  explicit GetProfileUseCase(std::shared_ptr<ProfileRepository> repository) : repository_(std::move(repository)) {}
  // The result is the wire model, not just the entity, so the received nested records stay
  // available.
  QCoro::Task<Result<ProfileModel>> call(NoParams) override { return repository_->getProfile(); }

 private:
  std::shared_ptr<ProfileRepository> repository_;
};

}  // namespace qv
