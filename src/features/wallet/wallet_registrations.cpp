#include "features/wallet/wallet_registrations.h"

#include "core/network/api_client.h"
#include "core/network/network_info.h"
#include "core/storage/secure_store.h"
#include "core/storage/user_data_cleaner.h"
#include "core/time/clock.h"
#include "features/wallet/data/datasources/wallet_cache_data_source.h"
#include "features/wallet/data/datasources/wallet_remote_data_source.h"
#include "features/wallet/data/repositories/wallet_repository_impl.h"
#include "features/wallet/presentation/bloc/wallet_bloc.h"
#include "injection/service_registry.h"

namespace qv::wallet {

namespace {

Clock& walletClockOf(ServiceRegistry& r) {
  if (const auto clock = r.getIfRegistered<Clock>()) return *clock;  // the registry keeps it
  return Clock::system();
}

template <class UseCaseType>
void registerLazyWalletUseCase(ServiceRegistry& r) {
  r.registerLazySingleton<UseCaseType>([&r] { return std::make_shared<UseCaseType>(r.get<WalletRepository>()); });
}

}  // namespace

void registerWallet(ServiceRegistry& r) {
  Clock& clock = walletClockOf(r);
  r.registerFactory<WalletRemoteDataSource>(
      [&r] { return std::make_shared<WalletRemoteDataSource>(r.get<ApiClient>()); });
  r.registerFactory<WalletCacheDataSource>(
      [&r, &clock] { return std::make_shared<WalletCacheDataSource>(r.get<SecureStore>(), clock); });
  if (!r.isRegistered<WalletRepository>()) {
    r.registerFactory<WalletRepository>([&r] {
      return std::make_shared<WalletRepositoryImpl>(r.get<WalletRemoteDataSource>(), r.get<WalletCacheDataSource>(),
                                                    r.get<NetworkInfo>());
    });
  }
  r.registerFactory<GetSymbolBalancesUseCase>(
      [&r] { return std::make_shared<GetSymbolBalancesUseCase>(r.get<WalletRepository>()); });

  registerLazyWalletUseCase<GetWalletsUseCase>(r);
  registerLazyWalletUseCase<GetWalletsByTypeUseCase>(r);
  registerLazyWalletUseCase<GetWalletUseCase>(r);
  registerLazyWalletUseCase<GetWalletByIdUseCase>(r);
  registerLazyWalletUseCase<GetWalletPerformanceUseCase>(r);
  if (r.isRegistered<WalletBloc>()) r.unregister<WalletBloc>();
  r.registerFactory<WalletBloc>([&r] {
    return makeStateHolder<WalletBloc>(WalletUseCases{r.get<GetWalletsUseCase>(), r.get<GetWalletsByTypeUseCase>(),
                                                      r.get<GetWalletUseCase>(), r.get<GetWalletByIdUseCase>(),
                                                      r.get<GetWalletPerformanceUseCase>()});
  });

  // One user's balances answer failed requests: the next user must not see them.
  if (const auto cleaner = r.getIfRegistered<UserDataCleaner>()) {
    cleaner->addSecureKey(kCachedWalletsKey);
    cleaner->addSecureKey(kWalletsCacheTimestampKey);
    cleaner->addSecurePrefix(kWalletKeyPrefix);
  }
}

}  // namespace qv::wallet
