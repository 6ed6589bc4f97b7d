/*
 * Declares the ProfileRepository that works through a remote data source. Its operations return
 * tasks whose errors arrive as failures in the Result, so callers check the Result instead of
 * catching. Nothing is cached here: each call goes to the data source.
 */
#pragma once

#include <memory>

#include "features/profile/data/datasources/profile_remote_data_source.h"
#include "features/profile/domain/repositories/profile_repository.h"

namespace qv {

class ProfileRepositoryImpl : public ProfileRepository {
 public:
  explicit ProfileRepositoryImpl(std::shared_ptr<ProfileRemoteDataSource> remote);

  // A 404 comes back as a NotFoundFailure; a missing login as an UnauthorizedFailure, as in the
  // other operations.
  QCoro::Task<Result<ProfileModel>> getProfile() override;
  QCoro::Task<Result<void>> updateProfile(std::optional<QString> firstName, std::optional<QString> lastName,
                                          std::optional<QString> phone, std::optional<ProfileInfoEntity> profile,
                                          std::optional<NotificationSettingsEntity> settings) override;
  QCoro::Task<Result<void>> toggleTwoFactor(bool enabled) override;
  QCoro::Task<Result<TwoFactorSecretAnswer>> generateTwoFactorSecret(QString type,
                                                                     std::optional<QString> phoneNumber) override;
  // Three strings in a row: the order is code, secret, type, and the compiler won't notice a swap.
  QCoro::Task<Result<void>> verifyTwoFactorSetup(QString code, QString secret, QString type) override;

  // The partial body of an update (exposed for tests).
  static Json updateBody(const std::optional<QString>& firstName, const std::optional<QString>& lastName,
                         const std::optional<QString>& phone, const std::optional<ProfileInfoEntity>& profile,
                         const std::optional<NotificationSettingsEntity>& settings);

 private:
  // Shared ownership keeps the data source alive as long as this repository.
  std::shared_ptr<ProfileRemoteDataSource> remote_;
};

}  // namespace qv
