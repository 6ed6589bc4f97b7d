#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <optional>

#include "core/errors/failures.h"
#include "features/settings/domain/entities/settings_entity.h"

namespace qv {

struct GetSettingsParams {
  bool forceRefresh = true;
  bool backgroundUpdate = false;  // the periodic refresh
  bool operator==(const GetSettingsParams&) const = default;
};

class SettingsRepository {
 public:
  virtual ~SettingsRepository() = default;
  // Always asks the server first; on failure serves the stored copy, whatever its age.
  virtual QCoro::Task<Result<SettingsEntity>> getSettings(GetSettingsParams params) = 0;
  virtual bool isSettingsCached() = 0;
  virtual std::optional<QDateTime> getCachedTimestamp() = 0;
};

}  // namespace qv
