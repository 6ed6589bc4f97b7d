#pragma once

#include <QCoro/QCoroTask>
#include <optional>

#include "core/errors/failures.h"
#include "core/json/json_reader.h"
#include "features/profile/data/models/profile_model.h"
#include "features/profile/domain/entities/two_factor_secret_answer.h"

namespace qv {

// The profile operations; every failure comes back as a Failure, nothing throws.
class ProfileRepository {
 public:
  virtual ~ProfileRepository() = default;
  // The fetched record keeps its wire-only fields, so caching it loses nothing.
  virtual QCoro::Task<Result<ProfileModel>> getProfile() = 0;
  // Sends only the values given; nested objects only when they end up non-empty.
  virtual QCoro::Task<Result<void>> updateProfile(std::optional<QString> firstName, std::optional<QString> lastName,
                                                  std::optional<QString> phone,
                                                  std::optional<ProfileInfoEntity> profile,
                                                  std::optional<NotificationSettingsEntity> settings) = 0;
  virtual QCoro::Task<Result<void>> toggleTwoFactor(bool enabled) = 0;
  virtual QCoro::Task<Result<TwoFactorSecretAnswer>> generateTwoFactorSecret(QString type,
                                                                             std::optional<QString> phoneNumber) = 0;
  virtual QCoro::Task<Result<void>> verifyTwoFactorSetup(QString code, QString secret, QString type) = 0;
};

}  // namespace qv
