/*
 * Saves notification choices as a profile update that carries nothing else.
 */
#pragma once

#include <memory>

#include "core/usecases/usecase.h"
#include "features/profile/domain/repositories/profile_repository.h"

namespace qv {

class UpdateNotificationSettingsUseCase : public UseCase<void, NotificationSettingsEntity> {
 public:
  explicit UpdateNotificationSettingsUseCase(std::shared_ptr<ProfileRepository> repository)
      : repository_(std::move(repository)) {}
  QCoro::Task<Result<void>> call(NotificationSettingsEntity params) override {
    // The four nullopts keep the names, phone and profile out of the body. Settings that are all
    // none are dropped too, leaving {}.
    return repository_->updateProfile(std::nullopt, std::nullopt, std::nullopt, std::nullopt, params);
  }

 private:
  std::shared_ptr<ProfileRepository> repository_;
};

}  // namespace qv
