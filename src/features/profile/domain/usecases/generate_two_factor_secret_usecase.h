/*
 * Passes a request for a two-factor secret on to the profile repository and returns its task
 * unchanged.
 */
#pragma once

#include <memory>

#include "core/usecases/usecase.h"
#include "features/profile/domain/repositories/profile_repository.h"

namespace qv {

struct GenerateTwoFactorSecretParams {
  QString type;  // the two-factor method
  std::optional<QString> phoneNumber;
};

class GenerateTwoFactorSecretUseCase : public UseCase<TwoFactorSecretAnswer, GenerateTwoFactorSecretParams> {
 public:
  explicit GenerateTwoFactorSecretUseCase(std::shared_ptr<ProfileRepository> repository)
      : repository_(std::move(repository)) {}
  // Not a coroutine itself: params ends when this returns, but the repository takes its arguments
  // by value and so has its own.
  QCoro::Task<Result<TwoFactorSecretAnswer>> call(GenerateTwoFactorSecretParams params) override {
    return repository_->generateTwoFactorSecret(params.type, params.phoneNumber);
  }

 private:
  std::shared_ptr<ProfileRepository> repository_;
};

}  // namespace qv
