/*
 * Wires the affiliate feature through the registry: the data source, the repository, the use cases
 * and the state holders, each factory asking the registry for the layer below. The lookups sit
 * inside the lambdas, so they run when an object is asked for and the order of these registrations
 * does not matter. ApiClient and NetworkInfo are not registered here and must be available by
 * then.
 */
#include "features/mlm/mlm_registrations.h"

#include "core/network/api_client.h"
#include "core/network/network_info.h"
#include "features/mlm/data/datasources/mlm_remote_data_source.h"
#include "features/mlm/data/repositories/mlm_repository_impl.h"
#include "features/mlm/domain/usecases/mlm_usecases.h"
#include "features/mlm/presentation/bloc/mlm_blocs.h"
#include "injection/service_registry.h"

namespace qv {

namespace {

// UseCaseType must be constructible from a shared MlmRepository. The lambda keeps a reference to
// r, so the registry must outlive the factory.
template <class UseCaseType>
void registerMlmUseCase(ServiceRegistry& r) {
  r.registerFactory<UseCaseType>([&r] { return std::make_shared<UseCaseType>(r.get<mlm::MlmRepository>()); });
}

}  // namespace

void registerMlm(ServiceRegistry& r) {
  using namespace mlm;
  r.registerFactory<MlmRemoteDataSource>(
      [&r] { return std::make_shared<MlmRemoteDataSourceImpl>(r.get<ApiClient>()); });
  r.registerFactory<MlmRepository>(
      [&r] { return std::make_shared<MlmRepositoryImpl>(r.get<MlmRemoteDataSource>(), r.get<NetworkInfo>()); });
  registerMlmUseCase<GetMlmNetworkUseCase>(r);
  registerMlmUseCase<GetMlmRewardsUseCase>(r);
  registerMlmUseCase<GetMlmDashboardUseCase>(r);
  registerMlmUseCase<GetMlmReferralsUseCase>(r);
  registerMlmUseCase<GetMlmConditionsUseCase>(r);
  registerMlmUseCase<ClaimMlmRewardUseCase>(r);
  r.registerFactory<MlmNetworkBloc>([&r] { return makeStateHolder<MlmNetworkBloc>(r.get<GetMlmNetworkUseCase>()); });
  // No clock is passed, so the holder uses its default, Clock::system().
  r.registerFactory<MlmRewardsBloc>(
      [&r] { return makeStateHolder<MlmRewardsBloc>(r.get<GetMlmRewardsUseCase>(), r.get<ClaimMlmRewardUseCase>()); });
  r.registerFactory<MlmReferralsBloc>(
      [&r] { return makeStateHolder<MlmReferralsBloc>(r.get<GetMlmReferralsUseCase>()); });
  r.registerFactory<MlmDashboardBloc>(
      [&r] { return makeStateHolder<MlmDashboardBloc>(r.get<GetMlmDashboardUseCase>()); });
}

}  // namespace qv
