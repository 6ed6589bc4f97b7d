/*
 * Sends the code and secret of a two-factor setup to the repository for checking.
 */
#pragma once

#include <memory>

#include "core/usecases/usecase.h"
#include "features/profile/domain/repositories/profile_repository.h"

namespace qv {

struct VerifyTwoFactorSetupParams {
  QString type;
  QString secret;
  QString code;
};

class VerifyTwoFactorSetupUseCase : public UseCase<void, VerifyTwoFactorSetupParams> {
 public:
  explicit VerifyTwoFactorSetupUseCase(std::shared_ptr<ProfileRepository> repository)
      : repository_(std::move(repository)) {}
  QCoro::Task<Result<void>> call(VerifyTwoFactorSetupParams params) override {
    // The argument order differs from the member order above: code, secret, type. All three are
    // strings, so a mix-up would compile.
    return repository_->verifyTwoFactorSetup(params.code, params.secret, params.type);
  }

 private:
  std::shared_ptr<ProfileRepository> repository_;
};

}  // namespace qv
