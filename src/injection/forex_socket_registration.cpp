/*
 * Binds the forex socket lazily, so the encrypted store need only be registered by the time the
 * socket is first looked up.
 */
#include "injection/forex_socket_registration.h"

#include "core/storage/secure_store.h"
#include "features/forex/data/services/forex_web_socket_service.h"

namespace qv {

void registerForexSocket(ServiceRegistry& r) {
  if (r.isRegistered<ForexWebSocketService>()) return;
  r.registerLazySingleton<ForexWebSocketService>(
      [&r] { return std::make_shared<ForexWebSocketService>(r.get<SecureStore>()); });
}

}  // namespace qv
