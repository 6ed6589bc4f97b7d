/*
 * Ends the session by forwarding to the repository; the void result carries only success or a
 * failure, which the caller has to look at itself.
 */
#pragma once

#include <memory>

#include "core/usecases/usecase.h"
#include "features/auth/domain/repositories/auth_repository.h"

namespace qv {

class LogoutUseCase : public UseCase<void, NoParams> {
 public:
  explicit LogoutUseCase(std::shared_ptr<AuthRepository> repository) : repository_(std::move(repository)) {}
  QCoro::Task<Result<void>> call(NoParams) override { return repository_->logout(); }

 private:
  std::shared_ptr<AuthRepository> repository_;
};

}  // namespace qv
