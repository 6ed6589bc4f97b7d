/*
 * Registers a factory for each layer of sign-in and builds nothing itself. The factories look up
 * what they need when they run, so asking for AuthBloc pulls in the use cases, their shared
 * AuthRepository and the two data sources below it. They hold the registry by reference, so it
 * must outlive them. The stores and ApiClient need to be registered by the first lookup, not
 * before this call.
 */
#include "features/auth/auth_registrations.h"

#include "core/network/api_client.h"
#include "core/storage/preferences_store.h"
#include "core/storage/secure_store.h"
#include "features/auth/data/datasources/auth_local_data_source_impl.h"
#include "features/auth/data/datasources/auth_remote_data_source.h"
#include "features/auth/data/repositories/auth_repository_impl.h"
#include "features/auth/domain/usecases/check_auth_status_usecase.h"
#include "features/auth/domain/usecases/forgot_password_usecase.h"
#include "features/auth/domain/usecases/get_cached_user_usecase.h"
#include "features/auth/domain/usecases/login_usecase.h"
#include "features/auth/domain/usecases/login_with_google_usecase.h"
#include "features/auth/domain/usecases/logout_usecase.h"
#include "features/auth/domain/usecases/register_usecase.h"
#include "features/auth/presentation/auth_bloc.h"
#include "injection/service_registry.h"

namespace qv {

namespace {

template <class UseCase>
void registerAuthUseCase(ServiceRegistry& r) {
  r.registerLazySingleton<UseCase>([&r] { return std::make_shared<UseCase>(r.get<AuthRepository>()); });
}

}  // namespace

void registerAuth(ServiceRegistry& r, ProfileFetcherLookup profileFetcher) {
  r.registerLazySingleton<AuthLocalDataSource>(
      [&r] { return std::make_shared<AuthLocalDataSourceImpl>(r.get<SecureStore>(), r.get<PreferencesStore>()); });
  r.registerLazySingleton<AuthRemoteDataSource>(
      [&r] { return std::make_shared<AuthRemoteDataSourceImpl>(r.get<ApiClient>()); });
  r.registerLazySingleton<AuthRepository>([&r] {
    return std::make_shared<AuthRepositoryImpl>(r.get<AuthRemoteDataSource>(), r.get<AuthLocalDataSource>());
  });
  registerAuthUseCase<LoginUseCase>(r);
  registerAuthUseCase<RegisterUseCase>(r);
  registerAuthUseCase<LogoutUseCase>(r);
  registerAuthUseCase<GetCachedUserUseCase>(r);
  registerAuthUseCase<CheckAuthStatusUseCase>(r);
  registerAuthUseCase<ForgotPasswordUseCase>(r);
  r.registerLazySingleton<LoginWithGoogleUseCase>([&r] {
    r.get<AuthRepository>();  // resolved like its siblings, though it has no operation
    return std::make_shared<LoginWithGoogleUseCase>();
  });
  if (!r.isRegistered<AuthBloc>()) {
    // The lookup is moved into the factory because the parameter is gone by the time the factory
    // runs.
    r.registerLazySingleton<AuthBloc>([&r, profileFetcher = std::move(profileFetcher)] {
      // Calling an empty std::function throws, so it is tested first and a null fetcher is passed
      // instead. The arguments are evaluated in no fixed order, so no use case may rely on another
      // being built before it.
      auto bloc = makeStateHolder<AuthBloc>(
          r.get<LoginUseCase>(), r.get<RegisterUseCase>(), r.get<LogoutUseCase>(), r.get<GetCachedUserUseCase>(),
          r.get<CheckAuthStatusUseCase>(), r.get<ForgotPasswordUseCase>(), profileFetcher ? profileFetcher() : nullptr);
      // AuthBloc is not handed this use case; the lookup only has it built along with the others.
      r.get<LoginWithGoogleUseCase>();
      return bloc;
    });
  }
}

}  // namespace qv
