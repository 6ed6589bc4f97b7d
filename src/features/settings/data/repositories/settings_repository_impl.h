/*
 * Declares the settings repository that serves the SettingsRepository interface from a remote
 * source, a local source and a network object, which it co-owns through shared pointers.
 */
#pragma once

#include <memory>

#include "core/time/clock.h"
#include "features/settings/domain/repositories/settings_repository.h"

namespace qv {

class NetworkInfo;
class SettingsLocalDataSource;
class SettingsRemoteDataSource;

class SettingsRepositoryImpl : public SettingsRepository {
 public:
  SettingsRepositoryImpl(std::shared_ptr<SettingsRemoteDataSource> remote,
                         std::shared_ptr<SettingsLocalDataSource> local, std::shared_ptr<NetworkInfo> network,
                         Clock& clock = Clock::system());

  QCoro::Task<Result<SettingsEntity>> getSettings(GetSettingsParams params) override;
  bool isSettingsCached() override;
  std::optional<QDateTime> getCachedTimestamp() override;

 private:
  // Gives a Result and not a bare entity, so callers must allow for failure here too.
  Result<SettingsEntity> storedCopy(const QString& serverError);

  std::shared_ptr<SettingsRemoteDataSource> remote_;
  std::shared_ptr<SettingsLocalDataSource> local_;
  std::shared_ptr<NetworkInfo> network_;
  // Held by reference and not owned, so a clock passed to the constructor must outlive the
  // repository.
  Clock& clock_;
};

}  // namespace qv
