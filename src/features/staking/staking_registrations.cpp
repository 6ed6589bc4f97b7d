/*
 * Wires the staking feature into the service registry. The data source, repository and use cases
 * are factories that look up what they need when they run, while the long-lived holders are eager
 * singletons hooked to sign-out. registerStakingBloc has to run before registerStakingHolders,
 * whose holders are built from the use cases it registers. The factories capture the registry by
 * reference, so it must outlive them.
 */
#include "features/staking/staking_registrations.h"

#include "core/network/api_client.h"
#include "core/storage/user_data_cleaner.h"
#include "core/time/clock.h"
#include "features/staking/data/datasources/staking_remote_data_source.h"
#include "features/staking/data/repositories/staking_repository_impl.h"
#include "features/staking/domain/usecases/staking_usecases.h"
#include "features/staking/presentation/bloc/staking_blocs.h"
#include "injection/service_registry.h"

namespace qv::staking {

namespace {

// A registered clock takes the place of the system clock. The choice is made when the registering
// function runs, so a clock registered later is not picked up by these holders.
Clock& stakingClock(ServiceRegistry& r) {
  if (const auto clock = r.getIfRegistered<Clock>()) return *clock;  // the registry keeps it
  return Clock::system();
}

template <class UseCaseType>
void registerStakingUseCase(ServiceRegistry& r) {
  r.registerFactory<UseCaseType>([&r] { return std::make_shared<UseCaseType>(r.get<StakingRepository>()); });
}

// The holders live for the whole run, so sign-out puts them back to their initial
// states: the next user's first load reaches the backend.
template <class Holder>
void resetOnSignOut(ServiceRegistry& r) {
  // Without a registered cleaner no reset is hooked up, so the cleaner has to be registered before
  // the holders.
  const auto cleaner = r.getIfRegistered<UserDataCleaner>();
  if (!cleaner) return;
  // Resolves the holder, which must therefore be registered already. The weak pointer keeps the
  // reset action from prolonging the holder's life; a holder that is gone is skipped.
  std::weak_ptr<Holder> holder = r.get<Holder>();
  cleaner->addResetAction([holder] {
    if (const auto h = holder.lock()) h->resetLoads();
  });
}

}  // namespace

void registerStakingBloc(ServiceRegistry& r) {
  Clock& clock = stakingClock(r);
  r.registerFactory<StakingRemoteDataSource>(
      [&r] { return std::make_shared<StakingRemoteDataSource>(r.get<ApiClient>()); });
  r.registerFactory<StakingRepository>(
      [&r] { return std::make_shared<StakingRepositoryImpl>(r.get<StakingRemoteDataSource>()); });
  registerStakingUseCase<GetStakingStatsUseCase>(r);
  registerStakingUseCase<GetUserPositionsUseCase>(r);
  registerStakingUseCase<GetStakingPoolsUseCase>(r);
  registerStakingUseCase<GetPoolAnalyticsUseCase>(r);
  registerStakingUseCase<StakeUseCase>(r);
  registerStakingUseCase<WithdrawUseCase>(r);
  registerStakingUseCase<ClaimRewardsUseCase>(r);
  // Takes no clock and gets no sign-out reset, since this holder has no load guards to clear.
  r.registerFactory<PoolAnalyticsBloc>(
      [&r] { return makeStateHolder<PoolAnalyticsBloc>(r.get<GetPoolAnalyticsUseCase>()); });
  r.registerEagerSingleton<StakingBloc>(
      [&r, &clock] { return makeStateHolder<StakingBloc>(r.get<GetStakingPoolsUseCase>(), clock); });
  resetOnSignOut<StakingBloc>(r);
}

void registerStakingHolders(ServiceRegistry& r) {
  Clock& clock = stakingClock(r);
  r.registerEagerSingleton<PositionBloc>([&r, &clock] {
    return makeStateHolder<PositionBloc>(r.get<GetUserPositionsUseCase>(), r.get<WithdrawUseCase>(),
                                         r.get<ClaimRewardsUseCase>(), clock);
  });
  r.registerEagerSingleton<StatsBloc>(
      [&r, &clock] { return makeStateHolder<StatsBloc>(r.get<GetStakingStatsUseCase>(), clock); });
  // These come after both registrations because resetOnSignOut looks the holders up at once.
  resetOnSignOut<PositionBloc>(r);
  resetOnSignOut<StatsBloc>(r);
}

void registerStaking(ServiceRegistry& r) {
  registerStakingBloc(r);
  registerStakingHolders(r);
}

}  // namespace qv::staking
