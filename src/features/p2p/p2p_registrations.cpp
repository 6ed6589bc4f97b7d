#include "features/p2p/p2p_registrations.h"

#include "core/network/api_client.h"
#include "core/storage/preferences_store.h"
#include "core/storage/user_data_cleaner.h"
#include "features/p2p/data/datasources/p2p_local_data_source.h"
#include "features/p2p/data/datasources/p2p_remote_data_source.h"
#include "injection/service_registry.h"

namespace qv::p2p {

void registerP2P(ServiceRegistry& r) {
  r.registerFactory<P2PRemoteDataSource>(
      [&r] { return std::make_shared<P2PRemoteDataSourceImpl>(r.get<ApiClient>()); });
  r.registerFactory<P2PLocalDataSource>(
      [&r] { return std::make_shared<P2PLocalDataSourceImpl>(r.get<PreferencesStore>()); });
  // The cached answers were fetched for the signed-in user: the next one starts without them.
  const auto cleaner = r.get<UserDataCleaner>();
  cleaner->addPreferenceKey(kP2PPaymentMethodsKey);
  cleaner->addPreferencePrefix(kP2POffersKeyPrefix);
  cleaner->addPreferenceKey(kP2PTradesListKey);
  cleaner->addPreferencePrefix(kP2PTimestampKeyPrefix);
}

}  // namespace qv::p2p
