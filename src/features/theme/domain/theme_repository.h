#pragma once

#include <QCoro/QCoroTask>

#include "core/errors/failures.h"
#include "features/theme/domain/app_theme_type.h"

namespace qv {

// The saved theme choice and the platform's brightness; failures come back as CacheFailure.
class ThemeRepository {
 public:
  virtual ~ThemeRepository() = default;
  virtual QCoro::Task<Result<AppThemeType>> getSavedTheme() = 0;
  virtual QCoro::Task<Result<AppThemeType>> getSystemTheme() = 0;
  virtual QCoro::Task<Result<void>> saveTheme(AppThemeType theme) = 0;
};

}  // namespace qv
