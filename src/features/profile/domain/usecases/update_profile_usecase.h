/*
 * Sends edited names, phone and profile info through the repository's update; a field that is none
 * is left out of the request.
 */
#pragma once

#include <memory>

#include "core/usecases/usecase.h"
#include "features/profile/domain/repositories/profile_repository.h"

namespace qv {

struct UpdateProfileParams {
  std::optional<QString> firstName;
  std::optional<QString> lastName;
  std::optional<QString> phone;
  std::optional<ProfileInfoEntity> profile;

  // Lets two sets of edits be compared by value, nested profile info included.
  bool operator==(const UpdateProfileParams&) const = default;
};

class UpdateProfileUseCase : public UseCase<void, UpdateProfileParams> {
 public:
  explicit UpdateProfileUseCase(std::shared_ptr<ProfileRepository> repository) : repository_(std::move(repository)) {}
  QCoro::Task<Result<void>> call(UpdateProfileParams params) override {
    // The last argument is none, so this update doesn't touch the notification settings.
    return repository_->updateProfile(params.firstName, params.lastName, params.phone, params.profile, std::nullopt);
  }

 private:
  std::shared_ptr<ProfileRepository> repository_;
};

}  // namespace qv
