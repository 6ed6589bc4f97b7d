/*
 * Wraps the password-reset request as a use case with its own parameter type.
 */
#pragma once

#include <memory>

#include "core/usecases/usecase.h"
#include "features/auth/domain/repositories/auth_repository.h"

namespace qv {

struct ForgotPasswordParams {
  QString email;
};

class ForgotPasswordUseCase : public UseCase<void, ForgotPasswordParams> {
 public:
  explicit ForgotPasswordUseCase(std::shared_ptr<AuthRepository> repository) : repository_(std::move(repository)) {}
  QCoro::Task<Result<void>> call(ForgotPasswordParams params) override {
    // This is no coroutine, so params is gone while the returned task runs; requestPasswordReset
    // must keep taking the email by value.
    return repository_->requestPasswordReset(params.email);
  }

 private:
  std::shared_ptr<AuthRepository> repository_;
};

}  // namespace qv
