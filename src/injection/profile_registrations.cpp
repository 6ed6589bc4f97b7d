/*
 * Registers the profile chain bottom up, though each builder resolves its collaborators only when
 * first run. The use cases share one repository, which sits on one remote source. No key is
 * checked beforehand, so a second call on a filled registry throws at the cache manager.
 */
#include "injection/profile_registrations.h"

#include "core/network/api_client.h"
#include "core/storage/secure_store.h"
#include "features/profile/data/datasources/profile_cache_manager.h"
#include "features/profile/data/datasources/profile_remote_data_source.h"
#include "features/profile/data/repositories/profile_repository_impl.h"
#include "features/profile/domain/usecases/get_profile_usecase.h"
#include "features/profile/domain/usecases/toggle_two_factor_usecase.h"
#include "features/profile/domain/usecases/update_profile_usecase.h"

namespace qv {

namespace {

// UseCase must be constructible from a shared pointer to ProfileRepository.
template <class UseCase>
void registerUseCase(ServiceRegistry& r) {
  r.registerLazySingleton<UseCase>([&r] { return std::make_shared<UseCase>(r.get<ProfileRepository>()); });
}

}  // namespace

void registerProfileFeature(ServiceRegistry& r) {
  r.registerLazySingleton<ProfileCacheManager>(
      [&r] { return std::make_shared<ProfileCacheManager>(r.get<SecureStore>()); });
  // The key is the interface: lookups match exact types, so asking for the Impl class would not
  // find this entry.
  r.registerLazySingleton<ProfileRemoteDataSource>(
      [&r] { return std::make_shared<ProfileRemoteDataSourceImpl>(r.get<ApiClient>()); });
  r.registerLazySingleton<ProfileRepository>(
      [&r] { return std::make_shared<ProfileRepositoryImpl>(r.get<ProfileRemoteDataSource>()); });
  registerUseCase<GetProfileUseCase>(r);
  registerUseCase<UpdateProfileUseCase>(r);
  registerUseCase<ToggleTwoFactorUseCase>(r);
}

}  // namespace qv
