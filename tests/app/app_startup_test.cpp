#include "app/app_startup_test.h"

#include <QFontInfo>
#include <QLabel>
#include <QStandardPaths>
#include <QTest>

#include "app/app_startup.h"
#include "app/configuration_error_app.h"
#include "app/crypto_trading_app.h"
#include "app/forex_session_startup.h"
#include "backend/loopback_backend.h"
#include "core/config/app_config.h"
#include "core/storage/in_memory_key_provider.h"
#include "core/storage/store_key_provider.h"
#include "core/theme/app_fonts.h"
#include "features/auth/auth_fixtures.h"
#include "features/auth/presentation/auth_bloc.h"
#include "features/forex/data/services/forex_session.h"
#include "injection/service_registry.h"
#include "support/test_support.h"

using namespace qv;

void AppStartupTest::init() {
  QStandardPaths::setTestModeEnabled(true);  // the registry's stores stay out of the user's folders
  AppConfig::resetForTesting();
  registry().reset();
}

void AppStartupTest::badConfigurationShowsErrorWindow() {
  const QString path = test::writeTempFile(R"({"baseUrl": 4000})");
  auto started = startApp(path);
  QVERIFY(started.configurationFailed);
  auto* window = qobject_cast<ConfigurationErrorApp*>(started.window.get());
  QVERIFY(window);
  const QString text = window->findChild<QLabel*>("configurationErrorText")->text();
  QVERIFY2(text.startsWith("Exception: Failed to load app configuration. Please ensure "
                           "assets/config/app_config.json exists and is valid.\nError: "),
           qPrintable(text));
  QVERIFY(text.contains("baseUrl"));
  // Nothing else started.
  QVERIFY(registry().isEmpty());
  QStringList texts;
  for (auto* l : window->findChildren<QLabel*>()) texts << l->text();
  QVERIFY(texts.contains("Configuration Error"));
  QVERIFY(texts.contains("Failed to load app configuration"));
  QVERIFY(texts.contains("Please ensure assets/config/app_config.json exists and is properly configured."));
  // The texts are set in the bundled Inter, not in the platform's fallback font.
  QVERIFY(AppFonts::ensureLoaded());
  for (auto* l : window->findChildren<QLabel*>()) {
    if (l->objectName() == u"configurationErrorText") continue;  // the error itself is monospaced
    QCOMPARE(QFontInfo(l->font()).family(), QStringLiteral("Inter"));
  }
  test::saveScreen(window, "configuration_error");
}

void AppStartupTest::missingConfigurationShowsErrorWindow() {
  auto started = startApp("/nonexistent/app_config.json");
  QVERIFY(started.configurationFailed);
}

void AppStartupTest::goodConfigurationOpensTheRootView() {
  // The started app talks at once; it must reach this test's own server, never a fixed port.
  backend::LoopbackBackend server;
  QVERIFY(server.start());
  const QString path =
      test::writeTempConfig(Json{{"appName", "Test Terminal"}, {"baseUrl", json::toStd(server.baseUrl())}});
  // The sign-in below keeps its keys in memory, not in this machine's keyring.
  auto keyring = std::make_shared<InMemoryKeyProvider>();
  setPlatformKeyProviderFactory([keyring](const QString&) { return keyring; });
  auto started = startApp(path);
  QVERIFY(!started.configurationFailed);
  QCOMPARE(started.window->windowTitle(), QStringLiteral("Test Terminal"));
  QVERIFY(!registry().isEmpty());
  QVERIFY(registry().isRegistered<ForexSession>());
  auto* app = qobject_cast<CryptoTradingApp*>(started.window.get());
  QVERIFY(app);
  // Nobody is signed in: the terminal's session waits for a sign-in.
  QVERIFY(test::waitUntil([&] { return std::holds_alternative<AuthUnauthenticated>(app->authBloc()->state()); }));
  QCOMPARE(server.countTo(QStringLiteral("/api/forex/account")), 0);
  // A sign-in goes to this test's server, and the session it starts does too.
  server.on("POST", QStringLiteral("/api/auth/login/flutter"), backend::Reply::json({{"user", fixtures::userJson()}}));
  app->authBloc()->add(AuthLoginRequested{"ada@example.com", "secret1"});
  QVERIFY(server.waitForRequests(1, 5000, QStringLiteral("/api/auth/login/flutter")));
  QVERIFY(server.waitForRequests(1, 5000, QStringLiteral("/api/forex/account")));
  // Everything that talks to the server goes before the server does.
  started.window.reset();
  registry().reset();
  setPlatformKeyProviderFactory({});
}

void AppStartupTest::forexSessionStartFailureIsSwallowed() {
  registry().registerLazySingleton<ForexSession>(
      []() -> std::shared_ptr<ForexSession> { throw std::runtime_error("no session"); });
  test::await(startForexSession(registry()));  // completes without a failure
}
