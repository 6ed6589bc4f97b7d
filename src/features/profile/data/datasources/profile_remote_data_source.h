#pragma once

#include <QCoro/QCoroTask>
#include <memory>
#include <optional>

#include "core/json/json_reader.h"
#include "features/profile/data/models/profile_model.h"

namespace qv {

class ApiClient;

// The profile and two-factor endpoints. Errors of the HTTP client pass through as
// its AppException kinds; a 2xx answer other than 200 throws a PlainException.
class ProfileRemoteDataSource {
 public:
  virtual ~ProfileRemoteDataSource() = default;
  virtual QCoro::Task<ProfileModel> getProfile() = 0;
  // `body` holds only the keys to change.
  virtual QCoro::Task<void> updateProfile(Json body) = 0;
  virtual QCoro::Task<void> toggleTwoFactor(bool enabled) = 0;
  // The answer object as sent (it carries "secret" and "qrCode").
  virtual QCoro::Task<Json> generateTwoFactorSecret(QString type, std::optional<QString> phoneNumber) = 0;
  virtual QCoro::Task<void> verifyTwoFactorSetup(QString code, QString secret, QString type) = 0;
};

class ProfileRemoteDataSourceImpl : public ProfileRemoteDataSource {
 public:
  explicit ProfileRemoteDataSourceImpl(std::shared_ptr<ApiClient> api, const Clock& clock = Clock::system());

  QCoro::Task<ProfileModel> getProfile() override;
  QCoro::Task<void> updateProfile(Json body) override;
  QCoro::Task<void> toggleTwoFactor(bool enabled) override;
  QCoro::Task<Json> generateTwoFactorSecret(QString type, std::optional<QString> phoneNumber) override;
  QCoro::Task<void> verifyTwoFactorSetup(QString code, QString secret, QString type) override;

 private:
  std::shared_ptr<ApiClient> api_;
  const Clock& clock_;
};

}  // namespace qv
