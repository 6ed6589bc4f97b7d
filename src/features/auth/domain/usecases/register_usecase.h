/*
 * Creates an account by unpacking one parameter object into the repository's separate arguments
 * and returning the resulting user or failure.
 */
#pragma once

#include <memory>

#include "core/usecases/usecase.h"
#include "features/auth/domain/repositories/auth_repository.h"

namespace qv {

struct RegisterParams {
  QString firstName;
  QString lastName;
  QString email;
  QString password;
  std::optional<QString> referralCode;
  QString countryCode;
  QString phone;

  bool operator==(const RegisterParams&) const = default;
};

class RegisterUseCase : public UseCase<UserEntity, RegisterParams> {
 public:
  explicit RegisterUseCase(std::shared_ptr<AuthRepository> repository) : repository_(std::move(repository)) {}
  QCoro::Task<Result<UserEntity>> call(RegisterParams params) override {
    // Six of the seven arguments are plain strings, so two of them swapped would still compile;
    // keep the order in step with registerUser.
    return repository_->registerUser(params.firstName, params.lastName, params.email, params.password,
                                     params.referralCode, params.countryCode, params.phone);
  }

 private:
  std::shared_ptr<AuthRepository> repository_;
};

}  // namespace qv
