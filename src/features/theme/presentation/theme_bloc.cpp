/*
 * Turns theme events into states: loading reads the saved choice and the platform's theme, while
 * toggling, resetting and picking a theme save first and then emit the new state. Toggle and reset
 * need a loaded state; an explicit pick can ask for a load and wait for it. Two helpers turn a
 * state into the theme to draw and the position of the dark switch.
 */
#include "features/theme/presentation/theme_bloc.h"

#include "core/async/next_emission.h"
#include "core/theme/app_themes.h"

namespace qv {

ThemeBloc::ThemeBloc(std::shared_ptr<GetSavedThemeUseCase> getSavedTheme, std::shared_ptr<SaveThemeUseCase> saveTheme,
                     std::shared_ptr<GetSystemThemeUseCase> getSystemTheme)
    : Bloc(ThemeInitial{}),
      getSavedTheme_(std::move(getSavedTheme)),
      saveTheme_(std::move(saveTheme)),
      getSystemTheme_(std::move(getSystemTheme)) {}

AppTheme ThemeBloc::themeFor(const ThemeState& state) {
  const auto* loaded = std::get_if<ThemeLoaded>(&state);
  // Until a choice is loaded, and after an error, the app is drawn dark.
  if (!loaded) return AppThemes::darkTheme();
  switch (loaded->themeType) {
    case AppThemeType::light:
      return AppThemes::lightTheme();
    case AppThemeType::dark:
      return AppThemes::darkTheme();
    case AppThemeType::system:
      // An unknown platform theme is not equal to dark, so it gives light.
      return loaded->systemTheme == AppThemeType::dark ? AppThemes::darkTheme() : AppThemes::lightTheme();
  }
  return AppThemes::darkTheme();
}

bool ThemeBloc::darkSwitchOn(const ThemeState& state, bool activeThemeIsDark) {
  // A saved "system" choice leaves the switch off even on a dark platform.
  if (const auto* loaded = std::get_if<ThemeLoaded>(&state)) return loaded->themeType == AppThemeType::dark;
  // Without a loaded choice the switch follows the theme the caller reports as active.
  return activeThemeIsDark;
}

QCoro::Task<void> ThemeBloc::handle(ThemeEvent event) {
  if (std::holds_alternative<ThemeLoadRequested>(event)) {
    co_await load();
  } else if (std::holds_alternative<ThemeToggleRequested>(event)) {
    const auto* loaded = std::get_if<ThemeLoaded>(&state());
    if (!loaded) co_return;  // not loaded yet, or after an error: ignored
    // Light goes to dark; dark and system both go to light.
    const AppThemeType next = loaded->themeType == AppThemeType::light ? AppThemeType::dark : AppThemeType::light;
    // The platform theme is passed by value, since `loaded` points into a state that the next emit
    // replaces.
    co_await changeTheme(next, loaded->systemTheme);
  } else if (std::holds_alternative<ThemeResetToSystemRequested>(event)) {
    const auto* loaded = std::get_if<ThemeLoaded>(&state());
    if (!loaded) co_return;
    co_await changeTheme(AppThemeType::system, loaded->systemTheme);
  } else if (const auto* change = std::get_if<ThemeChangeRequested>(&event)) {
    co_await changeRequested(change->themeType);
  }
}

QCoro::Task<void> ThemeBloc::load() {
  emitState(ThemeLoading{});
  const Result<AppThemeType> saved = co_await getSavedTheme_->call(NoParams{});
  if (!saved) {
    emitState(ThemeError{saved.error()});
    co_return;
  }
  const Result<AppThemeType> system = co_await getSystemTheme_->call(NoParams{});
  // A failed platform query does not fail the load; it only leaves systemTheme empty.
  emitState(ThemeLoaded{*saved, system ? std::optional<AppThemeType>(*system) : std::nullopt});
}

QCoro::Task<void> ThemeBloc::changeTheme(AppThemeType type, std::optional<AppThemeType> systemTheme) {
  const Result<void> saved = co_await saveTheme_->call(SaveThemeParams{type});
  if (!saved) {
    // The error replaces the loaded state, so toggle and reset are ignored until a load succeeds.
    emitState(ThemeError{saved.error()});
    co_return;
  }
  // Emitted after the save, so a new type is shown only once it is stored.
  emitState(ThemeLoaded{type, systemTheme});
}

// Loads first when needed, then saves and shows the requested type.
QCoro::Task<void> ThemeBloc::changeRequested(AppThemeType type) {
  if (!std::holds_alternative<ThemeLoaded>(state())) {
    add(ThemeLoadRequested{});
    while (!std::holds_alternative<ThemeLoaded>(state()) && !std::holds_alternative<ThemeError>(state())) {
      if (isClosed()) co_return;
      if (!co_await nextEmission(this, &StateHolderBase::changed)) co_return;  // the holder is gone
    }
    if (!std::holds_alternative<ThemeLoaded>(state())) co_return;
  }
  // Taken from the state as it stands after any wait; changing the type keeps the platform theme.
  const auto systemTheme = std::get<ThemeLoaded>(state()).systemTheme;
  co_await changeTheme(type, systemTheme);
}

}  // namespace qv
