/*
 * Serves the theme repository from one shared local data source and keeps no copy of the theme, so
 * each call goes to the source again.
 */
#pragma once

#include <memory>

#include "features/theme/data/theme_local_data_source.h"
#include "features/theme/domain/theme_repository.h"

namespace qv {

class ThemeRepositoryImpl : public ThemeRepository {
 public:
  // `local` must not be null, as the methods use it unchecked.
  explicit ThemeRepositoryImpl(std::shared_ptr<ThemeLocalDataSource> local) : local_(std::move(local)) {}

  QCoro::Task<Result<AppThemeType>> getSavedTheme() override;
  QCoro::Task<Result<AppThemeType>> getSystemTheme() override;
  QCoro::Task<Result<void>> saveTheme(AppThemeType theme) override;

 private:
  std::shared_ptr<ThemeLocalDataSource> local_;
};

}  // namespace qv
