/*
 * Wires the settings chain into the registry. A SettingsBloc lookup asks for the use case, which
 * asks for the repository, which asks for both data sources and NetworkInfo. The lambdas resolve
 * these when they run and not at registration, so the order of the calls below does not matter.
 */
#include "features/settings/settings_registrations.h"

#include "core/network/api_client.h"
#include "core/network/network_info.h"
#include "core/storage/preferences_store.h"
#include "features/settings/data/datasources/settings_local_data_source.h"
#include "features/settings/data/datasources/settings_remote_data_source.h"
#include "features/settings/data/repositories/settings_repository_impl.h"
#include "features/settings/presentation/bloc/settings_bloc.h"
#include "injection/service_registry.h"

namespace qv {

// The lambdas capture the registry by reference, so it must outlive every lookup that runs them.
void registerSettings(ServiceRegistry& r) {
  r.registerLazySingleton<SettingsRemoteDataSource>(
      [&r] { return std::make_shared<SettingsRemoteDataSourceImpl>(r.get<ApiClient>()); });
  r.registerLazySingleton<SettingsLocalDataSource>(
      [&r] { return std::make_shared<SettingsLocalDataSourceImpl>(r.get<PreferencesStore>()); });
  r.registerLazySingleton<SettingsRepository>([&r] {
    // No clock is passed, so the repository uses Clock::system().
    return std::make_shared<SettingsRepositoryImpl>(r.get<SettingsRemoteDataSource>(), r.get<SettingsLocalDataSource>(),
                                                    r.get<NetworkInfo>());
  });
  r.registerLazySingleton<GetSettingsUseCase>(
      [&r] { return std::make_shared<GetSettingsUseCase>(r.get<SettingsRepository>()); });
  // A new holder for every signed-in session.
  r.registerFactory<SettingsBloc>([&r] { return makeStateHolder<SettingsBloc>(r.get<GetSettingsUseCase>()); });
}

}  // namespace qv
