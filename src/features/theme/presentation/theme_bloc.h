#pragma once
// Holds the user's light / dark / system choice, loaded from and saved to the
// preferences store. Failures become ThemeError, under which the dark theme shows.

#include <memory>

#include "core/state/state_holder.h"
#include "core/theme/app_theme.h"
#include "features/theme/domain/get_saved_theme_usecase.h"
#include "features/theme/domain/get_system_theme_usecase.h"
#include "features/theme/domain/save_theme_usecase.h"
#include "features/theme/presentation/theme_state.h"

namespace qv {

class ThemeBloc : public Bloc<ThemeEvent, ThemeState> {
  Q_OBJECT
 public:
  ThemeBloc(std::shared_ptr<GetSavedThemeUseCase> getSavedTheme, std::shared_ptr<SaveThemeUseCase> saveTheme,
            std::shared_ptr<GetSystemThemeUseCase> getSystemTheme);

  // The theme to show for `state`: light / dark as saved, system by the recorded
  // platform brightness (light when none), dark in every other state.
  static AppTheme themeFor(const ThemeState& state);
  // Whether a dark-theme switch shows "on": once loaded, only a saved dark choice (not "system"); before
  // that, or after a failure, the active theme's brightness.
  static bool darkSwitchOn(const ThemeState& state, bool activeThemeIsDark);

 protected:
  QCoro::Task<void> handle(ThemeEvent event) override;

 private:
  QCoro::Task<void> load();
  QCoro::Task<void> changeTheme(AppThemeType type, std::optional<AppThemeType> systemTheme);
  QCoro::Task<void> changeRequested(AppThemeType type);

  std::shared_ptr<GetSavedThemeUseCase> getSavedTheme_;
  std::shared_ptr<SaveThemeUseCase> saveTheme_;
  std::shared_ptr<GetSystemThemeUseCase> getSystemTheme_;
};

}  // namespace qv
