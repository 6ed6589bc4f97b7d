#include "app/home_dependencies.h"

#include "core/storage/preferences_store.h"
#include "features/auth/presentation/auth_bloc.h"
#include "features/forex/data/services/forex_service.h"
#include "features/forex/data/services/forex_session.h"
#include "features/forex/data/services/forex_web_socket_service.h"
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
  return deps;
}

}  // namespace qv
