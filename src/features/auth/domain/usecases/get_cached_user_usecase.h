/*
 * Reads the stored user by passing the call straight to the repository; the result tells a failed
 * read from a successful one that found no user.
 */
#pragma once

#include <memory>

#include "core/usecases/usecase.h"
#include "features/auth/domain/repositories/auth_repository.h"

namespace qv {

class GetCachedUserUseCase : public UseCase<std::optional<UserEntity>, NoParams> {
 public:
  explicit GetCachedUserUseCase(std::shared_ptr<AuthRepository> repository) : repository_(std::move(repository)) {}
  QCoro::Task<Result<std::optional<UserEntity>>> call(NoParams) override { return repository_->getCachedUser(); }

 private:
  std::shared_ptr<AuthRepository> repository_;
};

}  // namespace qv
