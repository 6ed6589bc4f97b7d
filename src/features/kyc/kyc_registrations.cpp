/*
 * Wires the KYC objects into the service registry as factories, from the data source up to the
 * dashboard's KycBloc. Each factory looks up its dependencies when it runs, not when it is
 * registered, so the order of these registrations does not matter.
 */
#include "features/kyc/kyc_registrations.h"

#include "core/network/api_client.h"
#include "features/kyc/data/datasources/kyc_remote_data_source.h"
#include "features/kyc/data/repositories/kyc_repository_impl.h"
#include "features/kyc/domain/usecases/get_kyc_applications_usecase.h"
#include "features/kyc/domain/usecases/get_kyc_levels_usecase.h"
#include "features/kyc/domain/usecases/submit_kyc_application_usecase.h"
#include "features/kyc/presentation/bloc/kyc_bloc.h"
#include "injection/service_registry.h"

namespace qv {

namespace {

// The lambda keeps a reference to the registry, so the registry must outlive every lookup. Since
// repositories are built per lookup, the three use cases of one KycBloc each hold their own.
template <class UseCase>
void registerKycUseCase(ServiceRegistry& r) {
  r.registerFactory<UseCase>([&r] { return std::make_shared<UseCase>(r.get<KycRepository>()); });
}

}  // namespace

void registerKyc(ServiceRegistry& r) {
  r.registerFactory<KycRemoteDataSource>(
      [&r] { return std::make_shared<KycRemoteDataSourceImpl>(r.get<ApiClient>()); });
  r.registerFactory<KycRepository>([&r] { return std::make_shared<KycRepositoryImpl>(r.get<KycRemoteDataSource>()); });
  registerKycUseCase<GetKycLevelsUseCase>(r);
  registerKycUseCase<GetKycApplicationsUseCase>(r);
  registerKycUseCase<SubmitKycApplicationUseCase>(r);
  // One per dashboard page, closed with it.
  r.registerFactory<KycBloc>([&r] {
    return makeStateHolder<KycBloc>(r.get<GetKycLevelsUseCase>(), r.get<GetKycApplicationsUseCase>(),
                                    r.get<SubmitKycApplicationUseCase>());
  });
}

}  // namespace qv
