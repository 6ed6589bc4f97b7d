#pragma once
// The whole start-up registry with the loopback backend as the configured server;
// the platform step registers in-memory stores, a connection and a manual clock.

#include <QNetworkAccessManager>

#include "app/configure_dependencies.h"
#include "backend/loopback_backend.h"
#include "core/config/app_config.h"
#include "core/network/plain_http_client.h"
#include "core/storage/in_memory_preferences_store.h"
#include "core/storage/in_memory_secure_store.h"
#include "core/time/clock.h"
#include "injection/service_registry.h"
#include "support/test_support.h"

namespace qv::test {

// The loopback backend as the configured server; the start-up's platform step
// registers in-memory stores, a connection and a manual clock.
struct StartUpRig {
  backend::LoopbackBackend server;
  ManualClock clock;
  ServiceRegistry registry;

  StartUpRig() {
    if (!server.start()) throw std::runtime_error("loopback backend did not start");
    qv::AppConfig::initialize(test::writeTempConfig(Json{{"baseUrl", json::toStd(server.baseUrl())}}));
    configureDependencies(registry, [this](ServiceRegistry& r) {
      r.registerEagerSingleton<PreferencesStore>([] { return std::make_shared<InMemoryPreferencesStore>(); });
      r.registerEagerSingleton<SecureStore>([] { return std::make_shared<InMemorySecureStore>(); });
      auto connection = std::make_shared<QNetworkAccessManager>();
      r.registerEagerSingleton<QNetworkAccessManager>([connection] { return connection; });
      r.registerEagerSingleton<PlainHttpClient>(
          [this, connection] { return std::make_shared<PlainHttpClient>(connection, clock); });
      r.registerEagerSingleton<Clock>([this] { return std::shared_ptr<Clock>(&clock, [](Clock*) {}); });
    });
  }
  ~StartUpRig() { releaseDependencies(registry); }
};

// The holder's state when it is a `State`, else null.
template <class State, class Holder>
const State* stateAs(const std::shared_ptr<Holder>& holder) {
  return std::get_if<State>(&holder->state());
}

}  // namespace qv::test
