/*
 * Switches two-factor authentication on or off through the repository, whose task is returned as
 * it is.
 */
#pragma once

#include <memory>

#include "core/usecases/usecase.h"
#include "features/profile/domain/repositories/profile_repository.h"

namespace qv {

struct ToggleTwoFactorParams {
  // A default-built request turns two-factor off, so set this explicitly to turn it on.
  bool enabled = false;
};

class ToggleTwoFactorUseCase : public UseCase<void, ToggleTwoFactorParams> {
 public:
  explicit ToggleTwoFactorUseCase(std::shared_ptr<ProfileRepository> repository) : repository_(std::move(repository)) {}
  QCoro::Task<Result<void>> call(ToggleTwoFactorParams params) override {
    return repository_->toggleTwoFactor(params.enabled);
  }

 private:
  std::shared_ptr<ProfileRepository> repository_;
};

}  // namespace qv
