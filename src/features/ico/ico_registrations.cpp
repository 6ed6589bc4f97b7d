/*
 * Wires the ICO feature into the service registry, from network access up to state holders. Each
 * registration stores a factory that looks up its dependencies when it runs, so a lookup of
 * InvestorsCubit builds GetInvestorsUseCase, then CreatorRepository, then CreatorRemoteDataSource
 * over ApiClient. Registration order therefore does not matter, but ApiClient and NetworkInfo must
 * be registered by the time of the first lookup. Two holders looked up separately get separate
 * repository objects, so state put in a repository would not be shared between them.
 */
#include "features/ico/ico_registrations.h"

#include "core/network/api_client.h"
#include "core/network/network_info.h"
#include "features/ico/data/datasources/creator_remote_data_source.h"
#include "features/ico/data/datasources/ico_remote_data_source.h"
#include "features/ico/data/repositories/creator_repository_impl.h"
#include "features/ico/data/repositories/ico_repository_impl.h"
#include "features/ico/domain/usecases/creator_usecases.h"
#include "features/ico/domain/usecases/ico_usecases.h"
#include "features/ico/presentation/bloc/creator_bloc.h"
#include "features/ico/presentation/bloc/ico_bloc.h"
#include "injection/service_registry.h"

namespace qv {

namespace {

// Covers the use cases whose constructor takes just a CreatorRepository. The lambda captures the
// registry itself through the reference parameter, not a local, so it stays valid after this
// function returns, for as long as the registry lives.
template <class UseCaseType>
void registerCreatorUseCase(ServiceRegistry& r) {
  r.registerFactory<UseCaseType>([&r] { return std::make_shared<UseCaseType>(r.get<ico::CreatorRepository>()); });
}

// CubitType must be constructible from a shared pointer to UseCaseType; a mismatched pair fails to
// compile rather than at lookup.
template <class CubitType, class UseCaseType>
void registerCreatorCubit(ServiceRegistry& r) {
  r.registerFactory<CubitType>([&r] { return makeStateHolder<CubitType>(r.get<UseCaseType>()); });
}

void registerCreator(ServiceRegistry& r) {
  using namespace ico;
  r.registerFactory<CreatorRemoteDataSource>(
      [&r] { return std::make_shared<CreatorRemoteDataSourceImpl>(r.get<ApiClient>()); });
  // Keyed by the interface, so callers ask for CreatorRepository and this is the one line that
  // names the implementation.
  r.registerFactory<CreatorRepository>(
      [&r] { return std::make_shared<CreatorRepositoryImpl>(r.get<CreatorRemoteDataSource>(), r.get<NetworkInfo>()); });
  registerCreatorUseCase<LaunchTokenUseCase>(r);
  registerCreatorUseCase<GetLaunchPlansUseCase>(r);
  registerCreatorUseCase<GetInvestorsUseCase>(r);
  registerCreatorUseCase<GetCreatorStatsUseCase>(r);
  registerCreatorUseCase<GetCreatorPerformanceUseCase>(r);
  registerCreatorUseCase<GetTeamMembersUseCase>(r);
  registerCreatorUseCase<AddTeamMemberUseCase>(r);
  registerCreatorUseCase<UpdateTeamMemberUseCase>(r);
  // The holder takes the repository rather than use cases because it both lists tokens and
  // launches them.
  r.registerFactory<CreatorBloc>([&r] {
    auto repository = r.get<CreatorRepository>();
    r.get<LaunchTokenUseCase>();  // resolved as the builder always has; the holder launches through the repository
    return makeStateHolder<CreatorBloc>(std::move(repository));
  });
  registerCreatorCubit<InvestorsCubit, GetInvestorsUseCase>(r);
  registerCreatorCubit<StatsCubit, GetCreatorStatsUseCase>(r);
  registerCreatorCubit<LaunchPlanCubit, GetLaunchPlansUseCase>(r);
  registerCreatorCubit<PerformanceCubit, GetCreatorPerformanceUseCase>(r);

  // The investor list has its own chain of data source, repository, use case and holder, separate
  // from the InvestorsCubit chain above, which goes through CreatorRepository.
  r.registerFactory<CreatorInvestorRemoteDataSource>(
      [&r] { return std::make_shared<CreatorInvestorRemoteDataSource>(r.get<ApiClient>()); });
  r.registerFactory<CreatorInvestorRepository>([&r] {
    return std::make_shared<CreatorInvestorRepositoryImpl>(r.get<CreatorInvestorRemoteDataSource>(),
                                                           r.get<NetworkInfo>());
  });
  // Not registered through registerCreatorUseCase, since its constructor takes a
  // CreatorInvestorRepository.
  r.registerFactory<GetCreatorInvestorsUseCase>(
      [&r] { return std::make_shared<GetCreatorInvestorsUseCase>(r.get<CreatorInvestorRepository>()); });
  r.registerFactory<CreatorInvestorsBloc>(
      [&r] { return makeStateHolder<CreatorInvestorsBloc>(r.get<GetCreatorInvestorsUseCase>()); });
}

void registerOfferings(ServiceRegistry& r) {
  using namespace ico;
  r.registerFactory<IcoRemoteDataSource>(
      [&r] { return std::make_shared<IcoRemoteDataSourceImpl>(r.get<ApiClient>()); });
  r.registerFactory<IcoRepository>(
      [&r] { return std::make_shared<IcoRepositoryImpl>(r.get<IcoRemoteDataSource>(), r.get<NetworkInfo>()); });
  r.registerFactory<GetFeaturedIcoOfferingsUseCase>(
      [&r] { return std::make_shared<GetFeaturedIcoOfferingsUseCase>(r.get<IcoRepository>()); });
  r.registerFactory<GetIcoTokenTypesUseCase>(
      [&r] { return std::make_shared<GetIcoTokenTypesUseCase>(r.get<IcoRepository>()); });
  r.registerFactory<GetIcoBlockchainsUseCase>(
      [&r] { return std::make_shared<GetIcoBlockchainsUseCase>(r.get<IcoRepository>()); });
  // Built on the repository directly, so changing the three use cases above does not change what
  // this holder calls.
  r.registerFactory<IcoBloc>([&r] { return makeStateHolder<IcoBloc>(r.get<IcoRepository>()); });
}

}  // namespace

void registerIco(ServiceRegistry& r) {
  registerCreator(r);
  registerOfferings(r);
}

}  // namespace qv
