#include "app/app_startup_test.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include "app/app_startup.h"
#include "app/configuration_error_app.h"
#include "app/crypto_trading_app.h"
#include "app/font_config_warmup.h"
#include "app/forex_session_startup.h"
#include "backend/loopback_backend.h"
#include "core/config/app_config.h"
#include "core/network/api_client.h"
#include "core/network/running_task.h"
#include "core/storage/in_memory_key_provider.h"
#include "core/storage/store_key_provider.h"
#include "core/theme/app_fonts.h"
#include "features/auth/auth_fixtures.h"
#include "features/auth/presentation/auth_bloc.h"
#include "features/forex/data/services/forex_session.h"
#include "features/profile/presentation/profile_service.h"
#include "injection/service_registry.h"
#include "support/test_support.h"

using namespace qv;

namespace {

// The program started against `server`; a sign-in keeps its keys in memory, not in
// this machine's keyring.
StartupResult startAgainst(const backend::LoopbackBackend& server) {
  const QString path =
      test::writeTempConfig(Json{{"appName", "Test Terminal"}, {"baseUrl", json::toStd(server.baseUrl())}});
  auto keyring = std::make_shared<InMemoryKeyProvider>();
  setPlatformKeyProviderFactory([keyring](const QString&) { return keyring; });
  return startApp(path);
}

// This test's environment with the variables of `unset` taken out and those of
// `set` ("NAME=value") put in: what the client program is started with.
QProcessEnvironment clientEnvironment(const QStringList& set, const QStringList& unset) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const QString& name : unset) environment.remove(name);
  for (const QString& pair : set) environment.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1));
  return environment;
}

}  // namespace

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
  auto started = startAgainst(server);
  QVERIFY(!started.configurationFailed);
  QCOMPARE(started.window->windowTitle(), QStringLiteral("Test Terminal"));
  QVERIFY(!registry().isEmpty());
  QVERIFY(registry().isRegistered<ForexSession>());
  auto* app = qobject_cast<CryptoTradingApp*>(started.window.get());
  QVERIFY(app);
  // Nobody is signed in: the terminal's session waits for a sign-in.
  QVERIFY(test::waitUntil([&] { return std::holds_alternative<AuthUnauthenticated>(app->authBloc()->state()); }));
  QCOMPARE(server.countTo(QStringLiteral("/api/forex/account")), 0);
  // The window is built before the fonts are loaded; its texts are set in Inter all the same.
  QVERIFY(AppFonts::ensureLoaded());
  const auto labels = app->findChildren<QLabel*>();
  QVERIFY(!labels.isEmpty());
  for (auto* label : labels) QCOMPARE(QFontInfo(label->font()).family(), QStringLiteral("Inter"));
  // A sign-in goes to this test's server, and the session it starts does too.
  server.on("POST", QStringLiteral("/api/auth/login/flutter"), backend::Reply::json({{"user", fixtures::userJson()}}));
  app->authBloc()->add(AuthLoginRequested{"ada@example.com", "secret1"});
  QVERIFY(server.waitForRequests(1, 5000, QStringLiteral("/api/auth/login/flutter")));
  QVERIFY(server.waitForRequests(1, 5000, QStringLiteral("/api/forex/account")));
  // Everything that talks to the server goes before the server does.
  stopApp(started);
  setPlatformKeyProviderFactory({});
}

void AppStartupTest::forexSessionStartFailureIsSwallowed() {
  registry().registerLazySingleton<ForexSession>(
      []() -> std::shared_ptr<ForexSession> { throw std::runtime_error("no session"); });
  test::await(startForexSession(registry()));  // completes without a failure
}

// The program exits signed in while hundreds of requests wait for their answers:
// the status of each of 300 markets without a category and 200 requests of the
// client's own. Stopping ends them all and lets every service the registry built
// go, the connection object with its network thread too, while the application
// object lives.
void AppStartupTest::exitWithRequestsInFlightIsClean() {
  backend::LoopbackBackend server;
  QVERIFY(server.start());
  const QString statusPath = QStringLiteral("/api/forex/market/status");
  Json markets = Json::array();
  for (int i = 0; i < 300; ++i) {
    markets.push_back(Json{{"symbol", "S" + std::to_string(1000 + i)}, {"status", "ACTIVE"}});
  }
  server.on("POST", QStringLiteral("/api/auth/login/flutter"), backend::Reply::json({{"user", fixtures::userJson()}}));
  server.on(
      "GET", QStringLiteral("/api/forex/account"),
      backend::Reply::json(Json{
          {"data", Json::array({Json{{"id", "a1"}, {"accountId", "1001"}, {"type", "LIVE"}, {"status", "ACTIVE"}}})}}));
  server.on("GET", QStringLiteral("/api/forex/market"), backend::Reply::json(Json{{"data", markets}}));
  server.on("GET", statusPath, backend::Reply::json(Json{{"data", Json{{"isOpen", true}}}}).after(60'000));
  server.on("GET", QStringLiteral("/api/slow"), backend::Reply::json(Json::object()).after(60'000));
  auto started = startAgainst(server);
  QVERIFY(!started.configurationFailed);
  auto* app = qobject_cast<CryptoTradingApp*>(started.window.get());
  QVERIFY(test::waitUntil([&] { return std::holds_alternative<AuthUnauthenticated>(app->authBloc()->state()); }));
  app->authBloc()->add(AuthLoginRequested{"ada@example.com", "secret1"});
  QVERIFY(server.waitForRequests(1, 10'000, statusPath));

  std::vector<std::unique_ptr<test::RunningTask<ApiResponse>>> own;
  std::weak_ptr<ApiClient> client;
  {
    const auto shared = registry().get<ApiClient>();
    for (int i = 0; i < 200; ++i) {
      own.push_back(std::make_unique<test::RunningTask<ApiResponse>>(shared->get(QStringLiteral("/api/slow"))));
    }
    QVERIFY(shared->requestsInFlight() > 200);
    client = shared;
  }
  const std::weak_ptr<QNetworkAccessManager> connection = registry().get<QNetworkAccessManager>();

  // Every single service the registry built, to see that each one goes.
  std::vector<std::pair<QString, std::weak_ptr<void>>> built;
  // (The profile service is the process-wide one, kept for the run by design.)
  for (const std::type_index key : registry().keys()) {
    if (registry().lifetimeOf(key) == ServiceRegistry::Lifetime::factory) continue;
    if (key == std::type_index(typeid(ProfileService))) continue;
    built.emplace_back(ServiceRegistry::typeName(key), registry().getByKey(key));
  }
  const QPointer<ForexSession> session = registry().get<ForexSession>().get();

  stopApp(started);
  QVERIFY(!started.window);
  QVERIFY(registry().isEmpty());
  QVERIFY(session.isNull());
  for (const auto& call : own) QCOMPARE(call->errorMessage(), QStringLiteral("Request cancelled"));
  QStringList alive;
  for (const auto& [name, service] : built) {
    if (!service.expired()) alive.append(name);
  }
  QVERIFY2(alive.isEmpty(), qPrintable(alive.join(u", ")));
  QVERIFY(client.expired());
  QVERIFY(connection.expired());
  setPlatformKeyProviderFactory({});
}

void AppStartupTest::fontConfigurationReadOnAWorker() {
  // Waiting before anything started returns at once.
  fontConfigWarmup::finish();
  // A second start, the first still reading, starts nothing (and does not end the
  // program by replacing a running worker); waiting twice is harmless.
  fontConfigWarmup::start();
  fontConfigWarmup::start();
  fontConfigWarmup::finish();
  fontConfigWarmup::finish();
  QVERIFY(!QFontDatabase::families().isEmpty());
}

void AppStartupTest::windowSystemThatDoesNotOpen_data() {
  QTest::addColumn<QStringList>("set");
  QTest::addColumn<QStringList>("unset");
  QTest::addColumn<QString>("why");  // after "quovana: cannot open the window system: "
  QTest::newRow("display that does not answer")
      << QStringList{"QT_QPA_PLATFORM=xcb", "DISPLAY=:987"} << QStringList{"WAYLAND_DISPLAY"}
      << R"(Qt platform "xcb" failed (could not connect to display :987))";
  QTest::newRow("no display") << QStringList{"QT_QPA_PLATFORM=xcb"} << QStringList{"DISPLAY", "WAYLAND_DISPLAY"}
                              << R"(Qt platform "xcb" failed (could not connect to display))";
  QTest::newRow("platform not installed") << QStringList{"QT_QPA_PLATFORM=nosuchplatform"} << QStringList{}
                                          << R"(Qt platform "nosuchplatform" is not installed)";
  QTest::newRow("two platforms tried, each named")
      << QStringList{"QT_QPA_PLATFORM=nosuchplatform;xcb", "DISPLAY=:987"} << QStringList{"WAYLAND_DISPLAY"}
      << R"(Qt platform "nosuchplatform" is not installed; Qt platform "xcb" failed (could not connect to display :987))";
}

// Where Qt cannot open its platform it ends the program from inside the
// application object: the client says so in one line and ends with status 1,
// where it used to abort (134) without a word.
void AppStartupTest::windowSystemThatDoesNotOpen() {
  QFETCH(QStringList, set);
  QFETCH(QStringList, unset);
  QFETCH(QString, why);
  QProcess client;
  client.setProcessEnvironment(clientEnvironment(set, unset));
  client.start(QStringLiteral(QV_CLIENT_PROGRAM), {});
  QVERIFY(client.waitForFinished(60'000));
  QCOMPARE(client.exitStatus(), QProcess::NormalExit);
  QCOMPARE(client.exitCode(), 1);
  QCOMPARE(client.readAllStandardOutput(), QByteArray());
  QCOMPARE(QString::fromLocal8Bit(client.readAllStandardError()),
           QStringLiteral("quovana: cannot open the window system: ") + why + u'\n');
}

// A start whose window opens keeps every diagnostic line to itself, Qt's own
// (all of them asked for here) and the notes kept while the platform opened.
void AppStartupTest::ordinaryStartPrintsNothing() {
  QProcess client;
  client.setProcessEnvironment(clientEnvironment(
      {"QT_QPA_PLATFORM=offscreen", "QT_LOGGING_RULES=*=true", "QV_CONFIG=/nonexistent/app_config.json"},
      {"QV_DIAGNOSTICS"}));
  client.start(QStringLiteral(QV_CLIENT_PROGRAM), {});
  QVERIFY(client.waitForStarted(60'000));
  // The configuration error window shows and stays: the program runs until it is ended.
  QVERIFY(!client.waitForFinished(3000));
  client.kill();
  QVERIFY(client.waitForFinished(60'000));
  QCOMPARE(client.readAllStandardOutput(), QByteArray());
  QCOMPARE(client.readAllStandardError(), QByteArray());
}
