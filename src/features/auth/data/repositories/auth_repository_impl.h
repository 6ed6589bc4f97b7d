/*
 * Declares the repository that gives the rest of the program sign-in, registration, password
 * reset, sign-out and stored-session checks as Result values. It keeps no session state of its
 * own: tokens wait in the remote source until storeSession passes them to the local one.
 */
#pragma once

#include <memory>

#include "features/auth/data/datasources/auth_local_data_source.h"
#include "features/auth/data/datasources/auth_remote_data_source.h"
#include "features/auth/domain/repositories/auth_repository.h"

namespace qv {

class AuthRepositoryImpl : public AuthRepository {
 public:
  // Both sources are used without a null check, so neither may be null.
  AuthRepositoryImpl(std::shared_ptr<AuthRemoteDataSource> remote, std::shared_ptr<AuthLocalDataSource> local);

  QCoro::Task<Result<UserEntity>> login(QString email, QString password) override;
  QCoro::Task<Result<UserEntity>> registerUser(QString firstName, QString lastName, QString email, QString password,
                                               std::optional<QString> ref, QString country, QString phone) override;
  QCoro::Task<Result<void>> requestPasswordReset(QString email) override;
  QCoro::Task<Result<void>> logout() override;
  QCoro::Task<Result<bool>> isAuthenticated() override;
  QCoro::Task<Result<std::optional<UserEntity>>> getCachedUser() override;

 private:
  // Stores the in-memory tokens of a cookie-style answer, then the user.
  QCoro::Task<void> storeSession(const UserModel& user);
  // Clears the cached user and the tokens together; errors pass to the caller, and logout relies
  // on that to try again.
  QCoro::Task<void> clearSession();

  std::shared_ptr<AuthRemoteDataSource> remote_;
  std::shared_ptr<AuthLocalDataSource> local_;
};

}  // namespace qv
