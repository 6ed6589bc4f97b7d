/*
 * Binds the forex session to a builder that holds the registry by reference and looks up its three
 * collaborators only when run.
 */
#include "injection/forex_session_registration.h"

#include "core/storage/preferences_store.h"
#include "features/forex/data/services/forex_service.h"
#include "features/forex/data/services/forex_session.h"
#include "features/forex/data/services/forex_web_socket_service.h"

namespace qv {

void registerForexSession(ServiceRegistry& r) {
  // A second registration of the key would throw.
  if (r.isRegistered<ForexSession>()) return;
  r.registerLazySingleton<ForexSession>([&r] {
    return std::make_shared<ForexSession>(r.get<ForexService>(), r.get<ForexWebSocketService>(),
                                          r.get<PreferencesStore>());
  });
}

}  // namespace qv
