/*
 * Tells the service registry how to build the profile feature, from its cache and repository up to
 * its state holders. The registrations are recipes: each lambda looks up what it needs when it
 * runs, so their order among themselves does not matter. The lambdas hold the registry by
 * reference, so it must outlive them. The closing step is different, as it looks things up at once
 * and binds the shared service to the bloc.
 */
#include "features/profile/profile_registrations.h"

#include "core/network/api_client.h"
#include "core/storage/secure_store.h"
#include "features/profile/data/datasources/profile_cache_manager.h"
#include "features/profile/data/datasources/profile_remote_data_source.h"
#include "features/profile/data/repositories/profile_repository_impl.h"
#include "features/profile/domain/usecases/generate_two_factor_secret_usecase.h"
#include "features/profile/domain/usecases/get_profile_usecase.h"
#include "features/profile/domain/usecases/save_two_factor_setup_usecase.h"
#include "features/profile/domain/usecases/toggle_two_factor_usecase.h"
#include "features/profile/domain/usecases/update_notification_settings_usecase.h"
#include "features/profile/domain/usecases/update_profile_usecase.h"
#include "features/profile/domain/usecases/verify_two_factor_setup_usecase.h"
#include "features/profile/presentation/notification_settings_cubit.h"
#include "features/profile/presentation/profile_bloc.h"
#include "features/profile/presentation/profile_service.h"
#include "features/profile/presentation/two_factor_setup_bloc.h"
#include "injection/service_registry.h"

namespace qv {

namespace {

// Covers the use cases built from the repository alone; one with other constructor arguments needs
// its own lambda.
template <class UseCase>
void registerProfileUseCase(ServiceRegistry& r) {
  r.registerLazySingleton<UseCase>([&r] { return std::make_shared<UseCase>(r.get<ProfileRepository>()); });
}

}  // namespace

// The binding has to come last: it resolves ProfileBloc, whose recipe and dependencies
// registerProfileFeature() puts in place.
void registerProfile(ServiceRegistry& r, const AuthorLookupSource& authorLookup) {
  registerProfileFeature(r);
  registerProfileFactories(r);
  initializeProfileService(r, authorLookup);
}

void registerProfileFeature(ServiceRegistry& r) {
  r.registerLazySingleton<ProfileCacheManager>(
      [&r] { return std::make_shared<ProfileCacheManager>(r.get<SecureStore>()); });
  // Registered under the interface and built as the Impl class, so lookups must name the
  // interface. The repository below follows the same rule.
  r.registerLazySingleton<ProfileRemoteDataSource>(
      [&r] { return std::make_shared<ProfileRemoteDataSourceImpl>(r.get<ApiClient>()); });
  r.registerLazySingleton<ProfileRepository>(
      [&r] { return std::make_shared<ProfileRepositoryImpl>(r.get<ProfileRemoteDataSource>()); });
  registerProfileUseCase<GetProfileUseCase>(r);
  registerProfileUseCase<UpdateProfileUseCase>(r);
  registerProfileUseCase<ToggleTwoFactorUseCase>(r);
  // Every lookup hands out the process-wide service.
  r.registerLazySingleton<ProfileService>([] { return ProfileService::instance(); });
  r.registerLazySingleton<ProfileBloc>([&r] {
    // The result is dropped: the lookup is made for its effect, so the service is resolved before
    // the bloc is built. The arguments below may be evaluated in any order, so only a separate
    // statement fixes this order.
    r.get<ProfileService>();
    return makeStateHolder<ProfileBloc>(r.get<GetProfileUseCase>(), r.get<UpdateProfileUseCase>(),
                                        r.get<ToggleTwoFactorUseCase>(), r.get<ProfileCacheManager>());
  });
}

// New objects here still share the single repository. Two lookups of TwoFactorSetupBloc give two
// blocs with three use cases each, so one setup does not see the state of another.
void registerProfileFactories(ServiceRegistry& r) {
  r.registerFactory<UpdateNotificationSettingsUseCase>(
      [&r] { return std::make_shared<UpdateNotificationSettingsUseCase>(r.get<ProfileRepository>()); });
  r.registerFactory<GenerateTwoFactorSecretUseCase>(
      [&r] { return std::make_shared<GenerateTwoFactorSecretUseCase>(r.get<ProfileRepository>()); });
  r.registerFactory<VerifyTwoFactorSetupUseCase>(
      [&r] { return std::make_shared<VerifyTwoFactorSetupUseCase>(r.get<ProfileRepository>()); });
  r.registerFactory<SaveTwoFactorSetupUseCase>([&r] {
    r.get<ProfileRepository>();  // resolved like its siblings, though it has no operation
    return std::make_shared<SaveTwoFactorSetupUseCase>();
  });
  r.registerFactory<TwoFactorSetupBloc>([&r] {
    return makeStateHolder<TwoFactorSetupBloc>(r.get<GenerateTwoFactorSecretUseCase>(),
                                               r.get<VerifyTwoFactorSetupUseCase>(),
                                               r.get<SaveTwoFactorSetupUseCase>());
  });
  // Joins a use case of its own to the process-wide ProfileService.
  r.registerFactory<NotificationSettingsCubit>([&r] {
    return makeStateHolder<NotificationSettingsCubit>(r.get<UpdateNotificationSettingsUseCase>(),
                                                      r.get<ProfileService>());
  });
}

// The steps run in order and the first one that throws ends them: if the bloc cannot be built, the
// author source is not called and initialize() is not reached.
void initializeProfileService(ServiceRegistry& r, const AuthorLookupSource& authorLookup) {
  try {
    // Builds the profile state holder and its collaborators now.
    auto bloc = r.get<ProfileBloc>();
    // Calling an empty std::function throws, and the catch below would then leave the service
    // unbound. The test avoids this and passes an empty lookup instead.
    ProfileService::AuthorLookup lookup = authorLookup ? authorLookup() : ProfileService::AuthorLookup();
    r.get<ProfileService>()->initialize(std::move(bloc), std::move(lookup));
  } catch (...) {
    // The rest of the set-up runs without a bound profile service.
  }
}

}  // namespace qv
