/*
 * Builds the store's data layer for tests in two ways. StoreStack wires the repository by hand
 * over a remote source on the fixture's backend, a local source on in-memory preferences, and a
 * switchable network. registerStorePlatform instead puts the platform services into a
 * ServiceRegistry, from which registerStore's services are built. Both leave the preferences and
 * backend in the test's hands, so it can look behind the repository.
 */
#pragma once
// The store's repository over a loopback backend and an in-memory preferences
// store, shared by the store tests.

#include <memory>

#include "core/network/network_info.h"
#include "core/network/plain_http_client.h"
#include "core/storage/in_memory_preferences_store.h"
#include "core/storage/user_data_cleaner.h"
#include "features/auth/backend_fixture.h"
#include "features/store/data/datasources/ecommerce_local_data_source.h"
#include "features/store/data/datasources/ecommerce_remote_datasource.h"
#include "features/store/data/repositories/ecommerce_repository_impl.h"
#include "injection/service_registry.h"
#include "support/switchable_network_info.h"

namespace qv::test {

inline const QString kProducts = store::datasource::kProductsPath;
inline const QString kCategories = store::datasource::kCategoriesPath;
inline const QString kOrders = store::datasource::kOrdersPath;

// Members are initialised in the order written and the later ones use the earlier: remote takes
// backend, local takes preferences, repository takes remote, local and network. Keep that order.
struct StoreStack {
  BackendFixture backend;
  std::shared_ptr<InMemoryPreferencesStore> preferences = std::make_shared<InMemoryPreferencesStore>();
  std::shared_ptr<SwitchableNetworkInfo> network = std::make_shared<SwitchableNetworkInfo>();
  std::shared_ptr<store::datasource::EcommerceRemoteDataSourceImpl> remote =
      std::make_shared<store::datasource::EcommerceRemoteDataSourceImpl>(backend.api, backend.clock);
  std::shared_ptr<store::EcommerceLocalDataSourceImpl> local =
      std::make_shared<store::EcommerceLocalDataSourceImpl>(preferences);
  std::shared_ptr<store::EcommerceRepositoryImpl> repository =
      std::make_shared<store::EcommerceRepositoryImpl>(remote, local, network);

  // The body runs before the members are destroyed, so requests still in flight can finish while
  // the client and backend exist.
  ~StoreStack() {
    waitUntil([this] { return backend.api->requestsInFlight() == 0; });
  }
  std::optional<QString> storedCart() const { return preferences->getString(store::kCartKey); }
};

// What registerStore needs of the platform and the core: the stores, the backend's
// client, connectivity and the sign-out cleaner.
inline void registerStorePlatform(ServiceRegistry& r, BackendFixture& backend,
                                  std::shared_ptr<InMemoryPreferencesStore> preferences) {
  r.registerEagerSingleton<PreferencesStore>([preferences] { return preferences; });
  // This and the next factory hold the fixture by reference, so it must outlive their use.
  r.registerEagerSingleton<SecureStore>([&backend] { return backend.secure; });
  r.registerEagerSingleton<ApiClient>([&backend] { return backend.api; });
  r.registerLazySingleton<PlainHttpClient>([] { return std::make_shared<PlainHttpClient>(); });
  r.registerFactory<NetworkInfo>([] { return std::make_shared<NetworkInfoImpl>(); });
  r.registerLazySingleton<UserDataCleaner>(
      [&r] { return std::make_shared<UserDataCleaner>(r.get<PreferencesStore>(), r.get<SecureStore>()); });
}

}  // namespace qv::test
