#pragma once
// The real root view over the app's whole registry set-up, with in-memory stores
// and the HTTP connection of a loopback backend. The settings timers run on the
// backend fixture's manual clock.

#include <QNetworkAccessManager>
#include <memory>

#include "app/auth_wrapper.h"
#include "app/configure_dependencies.h"
#include "app/crypto_trading_app.h"
#include "app/held_secure_store.h"
#include "core/network/plain_http_client.h"
#include "core/storage/in_memory_preferences_store.h"
#include "features/auth/auth_fixtures.h"
#include "features/auth/backend_fixture.h"
#include "features/profile/profile_fixtures.h"
#include "features/settings/presentation/bloc/settings_bloc.h"
#include "features/settings/presentation/widgets/settings_provider.h"

namespace qv::test {

inline const QString kSettingsPath = QStringLiteral("/api/settings");
inline const QString kProfilePath = QStringLiteral("/api/user/profile");
inline const QString kLoginPath = QStringLiteral("/api/auth/login/flutter");
inline const QString kLogoutPath = QStringLiteral("/api/auth/logout");
inline const QString kAccountsPath = QStringLiteral("/api/forex/account");

inline Json settingsJson() {
  return Json{{"settings", {{{"key", "brand"}, {"value", "Quovana"}}}}, {"extensions", {"forex", "p2p"}}};
}

struct RootView {
  enum class Start { signedOut, storedSession };

  // Sets up the stores, routes and registry; open() shows the window. With
  // `holdSessionCheck` the stored-session check waits for secure->release().
  explicit RootView(Start start = Start::signedOut, bool holdSessionCheck = false) {
    server().on("GET", kSettingsPath, backend::Reply::json(settingsJson()));
    server().on("GET", kProfilePath, backend::Reply::json(fixtures::profileJson()));
    if (start == Start::storedSession) {
      secure->values().insert("access_token", "t");
      secure->values().insert("session_id", "s");
      prefs->setString("user_data", QString::fromStdString(fixtures::userJson().dump()));
    }
    if (holdSessionCheck) secure->hold();

    configureDependencies(registry, [this](ServiceRegistry& r) {
      r.registerEagerSingleton<PreferencesStore>([this] { return prefs; });
      r.registerEagerSingleton<SecureStore>([this] { return secure; });
      r.registerEagerSingleton<QNetworkAccessManager>([this] { return backend.connection; });
      r.registerEagerSingleton<PlainHttpClient>([] { return std::make_shared<PlainHttpClient>(); });
    });
    // The first load's 22 s limit runs on the test clock.
    registry.unregister<SettingsBloc>();
    registry.registerFactory<SettingsBloc>(
        [this] { return makeStateHolder<SettingsBloc>(registry.get<GetSettingsUseCase>(), backend.clock); });
  }
  // Ends as the program does: the window, then everything the registry built.
  ~RootView() {
    app.reset();
    releaseDependencies(registry);
  }

  void open() {
    app = std::make_unique<CryptoTradingApp>(registry, RootViewOptions{.clock = &backend.clock});
    app->resize(1280, 800);
    app->show();
  }
  backend::LoopbackBackend& server() { return backend.server; }
  AuthWrapper* wrapper() const { return app->authWrapper(); }
  AuthWrapper::View view() const { return wrapper()->view(); }
  bool reaches(AuthWrapper::View wanted, int timeoutMs = 10'000) {
    return waitUntil([&] { return view() == wanted; }, timeoutMs);
  }
  SettingsProvider* settingsProvider() const { return qobject_cast<SettingsProvider*>(wrapper()->currentTree()); }
  const SettingsState& settingsState() const { return settingsProvider()->bloc()->state(); }

  std::shared_ptr<HeldSecureStore> secure = std::make_shared<HeldSecureStore>();
  std::shared_ptr<InMemoryPreferencesStore> prefs = std::make_shared<InMemoryPreferencesStore>();
  BackendFixture backend{secure};
  ServiceRegistry registry;
  std::unique_ptr<CryptoTradingApp> app;
};

}  // namespace qv::test
