#include "features/forex/forex_registrations.h"

#include <QFile>

#include "core/network/api_client.h"
#include "core/storage/preferences_store.h"
#include "core/storage/secure_store.h"
#include "core/storage/user_data_cleaner.h"
#include "features/forex/data/services/forex_positions_cache_text.h"
#include "features/forex/data/services/forex_service.h"
#include "features/forex/data/services/forex_session.h"
#include "features/forex/data/services/forex_web_socket_service.h"
#include "injection/service_registry.h"

namespace qv {

void registerForex(ServiceRegistry& r) {
  registerForexFeature(r);
  registerForexSocket(r);
  registerForexSession(r);
}

void registerForexFeature(ServiceRegistry& r) {
  if (r.isRegistered<ForexService>()) return;
  r.registerLazySingleton<ForexService>([&r] { return std::make_shared<ForexService>(r.get<ApiClient>()); });
}

void registerForexSocket(ServiceRegistry& r) {
  if (r.isRegistered<ForexWebSocketService>()) return;
  r.registerLazySingleton<ForexWebSocketService>(
      [&r] { return std::make_shared<ForexWebSocketService>(r.get<SecureStore>()); });
}

void registerForexSession(ServiceRegistry& r) {
  if (r.isRegistered<ForexSession>()) return;
  // Sign-out: the next user to sign in on this computer starts without this one's
  // accounts, positions and orders, cached or held (a session never built has
  // only the cached keys to lose).
  const auto cleaner = r.getIfRegistered<UserDataCleaner>();
  if (cleaner) {
    for (const QString& key :
         {ForexSession::kActiveAccountKey, ForexSession::kCachedAccountsKey, ForexSession::kCachedPositionsKey})
      cleaner->addPreferenceKey(key);
  }
  // The session once built: a sign-out without it still removes the positions
  // cache's own file, which the preferences keys above do not reach.
  const auto built = std::make_shared<std::weak_ptr<ForexSession>>();
  if (cleaner) {
    cleaner->addResetAction([&r, built] {
      if (!built->expired()) return;  // the session wipes its file itself, after any write under way
      if (const QString file = ForexPositionsCacheText::fileFor(*r.get<PreferencesStore>()); !file.isEmpty())
        QFile::remove(file);
    });
  }
  r.registerLazySingleton<ForexSession>([&r, cleaner, built] {
    auto session = std::make_shared<ForexSession>(r.get<ForexService>(), r.get<ForexWebSocketService>(),
                                                  r.get<PreferencesStore>());
    *built = session;
    if (cleaner) {
      cleaner->addResetAction([weak = std::weak_ptr<ForexSession>(session)] {
        if (const auto held = weak.lock()) held->clearUserData();
      });
    }
    return session;
  });
}

}  // namespace qv
