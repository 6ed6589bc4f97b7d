/*
 * Answers a settings request from the server first and from the stored copy second. A fresh answer
 * becomes an entity and is written to the local store. After an error its text goes to
 * storedCopy(), which yields either the older settings or a failure naming the cause.
 */
#include "features/settings/data/repositories/settings_repository_impl.h"

#include "core/errors/exception_text.h"
#include "core/network/network_info.h"
#include "features/settings/data/datasources/settings_local_data_source.h"
#include "features/settings/data/datasources/settings_remote_data_source.h"

namespace qv {

SettingsRepositoryImpl::SettingsRepositoryImpl(std::shared_ptr<SettingsRemoteDataSource> remote,
                                               std::shared_ptr<SettingsLocalDataSource> local,
                                               std::shared_ptr<NetworkInfo> network, Clock& clock)
    : remote_(std::move(remote)), local_(std::move(local)), network_(std::move(network)), clock_(clock) {}

QCoro::Task<Result<SettingsEntity>> SettingsRepositoryImpl::getSettings(GetSettingsParams) {
  // The network check always answers yes: the server is asked first every time.
  co_await network_->isConnected();
  QString serverError;
  try {
    const SettingsModel model = co_await remote_->getSettings();
    SettingsEntity entity = SettingsEntity::fromModel(model, clock_.now());
    // Stores the model, not the entity, since the model is what storedCopy() reads back.
    local_->cacheSettings(model);
    co_return entity;
  } catch (const std::exception& error) {
    serverError = exceptionText(error);
  }
  co_return storedCopy(serverError);
}

// An unreadable copy counts as none, because getCachedSettings() removes it and returns nothing.
// The age is not checked, so even an expired copy is served when the server fails.
Result<SettingsEntity> SettingsRepositoryImpl::storedCopy(const QString& serverError) {
  try {
    if (const auto model = local_->getCachedSettings()) return SettingsEntity::fromModel(*model, clock_.now());
    return fail(ServerFailure(QStringLiteral("Server error and no cached data: ") + serverError));
  } catch (const std::exception& error) {
    return fail(ServerFailure(QStringLiteral("Server error and cache access failed: ") + exceptionText(error)));
  }
}

// getSettings() does not ask this; it only tells callers whether the copy is still fresh.
bool SettingsRepositoryImpl::isSettingsCached() {
  return local_->isSettingsCached();
}

std::optional<QDateTime> SettingsRepositoryImpl::getCachedTimestamp() {
  return local_->getCachedTimestamp();
}

}  // namespace qv
