/*
 * Wires the theme feature as a chain of factories: ThemeBloc draws on three use cases, which draw
 * on the repository, then the local data source and at last PreferencesStore. The lambdas resolve
 * their dependencies when they run, not at registration.
 */
#include "features/theme/theme_registrations.h"

#include "core/storage/preferences_store.h"
#include "features/theme/data/theme_repository_impl.h"
#include "features/theme/presentation/theme_bloc.h"
#include "injection/service_registry.h"

namespace qv {

void registerTheme(ServiceRegistry& r) {
  // The lambda keeps a reference to the registry, so the registry must outlive it.
  r.registerFactory<ThemeLocalDataSource>(
      [&r] { return std::make_shared<ThemeLocalDataSourceImpl>(r.get<PreferencesStore>()); });
  r.registerFactory<ThemeRepository>(
      [&r] { return std::make_shared<ThemeRepositoryImpl>(r.get<ThemeLocalDataSource>()); });
  r.registerFactory<GetSavedThemeUseCase>(
      [&r] { return std::make_shared<GetSavedThemeUseCase>(r.get<ThemeRepository>()); });
  r.registerFactory<GetSystemThemeUseCase>(
      [&r] { return std::make_shared<GetSystemThemeUseCase>(r.get<ThemeRepository>()); });
  r.registerFactory<SaveThemeUseCase>([&r] { return std::make_shared<SaveThemeUseCase>(r.get<ThemeRepository>()); });
  r.registerFactory<ThemeBloc>([&r] {
    return makeStateHolder<ThemeBloc>(r.get<GetSavedThemeUseCase>(), r.get<SaveThemeUseCase>(),
                                      r.get<GetSystemThemeUseCase>());
  });
}

}  // namespace qv
