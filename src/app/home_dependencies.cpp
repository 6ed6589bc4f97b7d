#include "app/home_dependencies.h"

#include "core/storage/preferences_store.h"
#include "features/auth/presentation/auth_bloc.h"
#include "features/forex/data/services/forex_service.h"
#include "features/forex/data/services/forex_session.h"
#include "features/forex/data/services/forex_web_socket_service.h"
#include "features/kyc/domain/repositories/kyc_repository.h"
#include "features/kyc/presentation/bloc/kyc_bloc.h"
#include "features/kyc/presentation/pages/kyc_page.h"
#include "features/profile/presentation/profile_bloc.h"
#include "features/profile/presentation/profile_service.h"
#include "injection/service_registry.h"

namespace qv {

HomeDependencies homeDependenciesFrom(ServiceRegistry& r) {
  HomeDependencies deps;
  deps.authBloc = r.get<AuthBloc>();
  deps.profileBloc = r.get<ProfileBloc>();
  deps.profileService = r.get<ProfileService>();
  deps.session = r.getIfRegistered<ForexSession>();
  deps.socket = r.getIfRegistered<ForexWebSocketService>();
  deps.service = r.getIfRegistered<ForexService>();
  deps.preferences = r.getIfRegistered<PreferencesStore>();
  // The registry outlives every shell it builds.
  if (r.isRegistered<KycBloc>() && r.isRegistered<KycRepository>()) {
    ServiceRegistry* registry = &r;
    deps.makeKycPage = [registry] {
      return new KycPage({.bloc = [registry] { return registry->get<KycBloc>(); },
                          .repository = [registry] { return registry->get<KycRepository>(); }});
    };
  }
  return deps;
}

}  // namespace qv
