/*
 * Binds the forex REST client lazily; ApiClient is looked up when the builder runs, not when this
 * is called.
 */
#include "injection/forex_registrations.h"

#include "core/network/api_client.h"
#include "features/forex/data/services/forex_service.h"

namespace qv {

void registerForexFeature(ServiceRegistry& r) {
  if (!r.isRegistered<ForexService>()) {
    r.registerLazySingleton<ForexService>([&r] { return std::make_shared<ForexService>(r.get<ApiClient>()); });
  }
}

}  // namespace qv
