#pragma once
// A service registry holding what registerP2P needs (the loopback backend's
// client, an in-memory preferences store, a connected network, the sign-out
// cleaner) with the P2P keys registered.

#include <memory>

#include "core/storage/in_memory_preferences_store.h"
#include "core/storage/user_data_cleaner.h"
#include "features/auth/backend_fixture.h"
#include "features/p2p/p2p_registrations.h"
#include "injection/service_registry.h"
#include "support/switchable_network_info.h"

namespace qv::test {

struct P2PRegistryFixture {
  BackendFixture backend;
  ServiceRegistry registry;
  std::shared_ptr<InMemoryPreferencesStore> preferences = std::make_shared<InMemoryPreferencesStore>();
  std::shared_ptr<UserDataCleaner> cleaner =
      std::make_shared<UserDataCleaner>(preferences, std::make_shared<InMemorySecureStore>());

  P2PRegistryFixture() {
    registry.registerFactory<ApiClient>([this] { return backend.api; });
    registry.registerFactory<PreferencesStore>([this] { return preferences; });
    registry.registerFactory<NetworkInfo>([] { return std::make_shared<SwitchableNetworkInfo>(); });
    registry.registerLazySingleton<UserDataCleaner>([this] { return cleaner; });
    p2p::registerP2P(registry);
  }
};

}  // namespace qv::test
