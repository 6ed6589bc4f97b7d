#pragma once

#include <QCoro/QCoroTask>
#include <optional>

#include "core/errors/failures.h"
#include "features/auth/domain/entities/user_entity.h"

namespace qv {

// Sign-in, registration, password reset and sign-out; every failure comes back as
// a Failure (only a failed second clearing of the session on sign-out throws).
class AuthRepository {
 public:
  virtual ~AuthRepository() = default;
  virtual QCoro::Task<Result<UserEntity>> login(QString email, QString password) = 0;
  virtual QCoro::Task<Result<UserEntity>> registerUser(QString firstName, QString lastName, QString email,
                                                       QString password, std::optional<QString> ref, QString country,
                                                       QString phone) = 0;
  virtual QCoro::Task<Result<void>> requestPasswordReset(QString email) = 0;
  virtual QCoro::Task<Result<void>> logout() = 0;
  // Stored tokens and a readable user record; no network call.
  virtual QCoro::Task<Result<bool>> isAuthenticated() = 0;
  virtual QCoro::Task<Result<std::optional<UserEntity>>> getCachedUser() = 0;
};

}  // namespace qv
