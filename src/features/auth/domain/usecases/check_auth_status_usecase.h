/*
 * Wraps the stored-session check as a use case, so callers depend on one action and not on the
 * whole repository.
 */
#pragma once

#include <memory>

#include "core/usecases/usecase.h"
#include "features/auth/domain/repositories/auth_repository.h"

namespace qv {

class CheckAuthStatusUseCase : public UseCase<bool, NoParams> {
 public:
  explicit CheckAuthStatusUseCase(std::shared_ptr<AuthRepository> repository) : repository_(std::move(repository)) {}
  // Hands back the repository's task unchanged, failures included.
  QCoro::Task<Result<bool>> call(NoParams) override { return repository_->isAuthenticated(); }

 private:
  std::shared_ptr<AuthRepository> repository_;
};

}  // namespace qv
