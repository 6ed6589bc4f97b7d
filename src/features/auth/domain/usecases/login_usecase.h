/*
 * Signs a user in by handing the e-mail and password, unchanged, to the repository and returning
 * its answer, so trimming and validation have to happen before the parameters are built.
 */
#pragma once

#include <memory>

#include "core/usecases/usecase.h"
#include "features/auth/domain/repositories/auth_repository.h"

namespace qv {

struct LoginParams {
  QString email;
  QString password;

  bool operator==(const LoginParams&) const = default;
};

class LoginUseCase : public UseCase<UserEntity, LoginParams> {
 public:
  explicit LoginUseCase(std::shared_ptr<AuthRepository> repository) : repository_(std::move(repository)) {}
  QCoro::Task<Result<UserEntity>> call(LoginParams params) override {
    return repository_->login(params.email, params.password);
  }

 private:
  std::shared_ptr<AuthRepository> repository_;
};

}  // namespace qv
