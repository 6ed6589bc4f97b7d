/*
 * Checks how AppConfig reads its JSON file: defaults for missing keys, derived socket addresses,
 * lenient flags, strict types and the switch to the fallback host. The loaded values are shared
 * static state and a second initialize is ignored, so init() resets them before each test, and a
 * test that loads twice has to reset in between. Files are written to a temporary path by load(),
 * or by loadError() where the failure message matters.
 */
#include "core/app_config_test.h"

#include <QTest>

#include "core/config/app_config.h"
#include "core/constants/api_constants.h"
#include "core/constants/app_constants.h"
#include "core/errors/plain_exception.h"
#include "support/test_support.h"

using namespace qv;

namespace {
// Lets a PlainException pass through, which the checks for a throwing load rely on.
void load(const char* jsonText) {
  AppConfig::initialize(test::writeTempFile(jsonText, "app_config.json"));
}

// Gives an empty string when the load succeeds, so a check on the start of the message then fails
// by itself. Other exception types are not caught here.
QString loadError(const QByteArray& content) {
  try {
    AppConfig::initialize(test::writeTempFile(content, "app_config.json"));
  } catch (const PlainException& e) {
    return e.message();
  }
  return {};
}
}  // namespace

// Runs before each test function and each data row. Without it the next load would be ignored and
// the values of the previous test would stay.
void AppConfigTest::init() {
  AppConfig::resetForTesting();
}
// init() only resets ahead of a test, so this clears what the last one loaded.
void AppConfigTest::cleanupTestCase() {
  AppConfig::resetForTesting();
}

void AppConfigTest::emptyObjectTakesDefaults() {
  load("{}");
  QCOMPARE(AppConfig::baseUrl(), QStringLiteral("http://127.0.0.1:4000"));
  QCOMPARE(AppConfig::wsBaseUrl(), QStringLiteral("ws://127.0.0.1:4000"));
  // QString() compares equal to an empty string, so this check does not tell null from empty.
  QCOMPARE(AppConfig::fallbackBaseUrl(), QString());
  QCOMPARE(AppConfig::fallbackWsBaseUrl(), QString());
  QCOMPARE(AppConfig::appName(), QStringLiteral("Quovana Dezivoz"));
  QCOMPARE(AppConstants::appName(), QStringLiteral("Quovana Dezivoz"));
  QCOMPARE(AppConfig::settingsCacheDuration(), 3600);
  QCOMPARE(AppConstants::settingsCacheDuration(), 3600);
  QCOMPARE(AppConfig::backgroundUpdateInterval(), 60);
  QCOMPARE(AppConfig::defaultTradingPair(), QStringLiteral("EUR/USD"));
  QCOMPARE(AppConfig::blogStatus(), true);
  QCOMPARE(AppConfig::demoStatus(), false);
  QCOMPARE(AppConfig::defaultShowComingSoon(), true);
  QCOMPARE(AppConfig::newsApiBaseUrl(), QStringLiteral("https://min-api.cryptocompare.com"));
}

void AppConfigTest::newsServiceAddress() {
  load(R"({"newsApiBaseUrl": "http://127.0.0.1:4100"})");
  QCOMPARE(AppConfig::newsApiBaseUrl(), QStringLiteral("http://127.0.0.1:4100"));
  // The failover moves the backend only.
  AppConfig::resetForTesting();
  load(R"({"newsApiBaseUrl": "http://127.0.0.1:4100", "fallbackBaseUrl": "http://127.0.0.1:4200"})");
  AppConfig::useFallbackHost();
  QCOMPARE(AppConfig::newsApiBaseUrl(), QStringLiteral("http://127.0.0.1:4100"));
  AppConfig::resetForTesting();
  // The reset above matters here: on a configuration already loaded this call would return early
  // instead of throwing. A number for a text key is an error and does not fall back to the
  // default.
  QVERIFY_THROWS_EXCEPTION(PlainException, load(R"({"newsApiBaseUrl": 5})"));
}

void AppConfigTest::readsBeforeLoadFail() {
  try {
    AppConfig::baseUrl();
    QFAIL("expected a failure");
  } catch (const PlainException& e) {
    QCOMPARE(e.message(), QStringLiteral("AppConfig not initialized. Call AppConfig.initialize() first."));
  }
  QVERIFY_THROWS_EXCEPTION(PlainException, ApiConstants::wsBaseUrl());
  QVERIFY_THROWS_EXCEPTION(PlainException, AppConfig::useFallbackHost());
}

void AppConfigTest::wsDerivation_data() {
  QTest::addColumn<QByteArray>("file");
  QTest::addColumn<QString>("base");
  QTest::addColumn<QString>("ws");
  QTest::newRow("https") << QByteArray(R"({"baseUrl":"https://api.example.com"})") << "https://api.example.com"
                         << "wss://api.example.com";
  QTest::newRow("capital scheme kept") << QByteArray(R"({"baseUrl":"HTTPS://API.example.com"})")
                                       << "HTTPS://API.example.com"
                                       << "HTTPS://API.example.com";
  QTest::newRow("empty ws kept") << QByteArray(R"({"baseUrl":"http://h:1","wsBaseUrl":""})") << "http://h:1"
                                 << "";
  QTest::newRow("null ws derived") << QByteArray(R"({"baseUrl":"http://h:1","wsBaseUrl":null})") << "http://h:1"
                                   << "ws://h:1";
  QTest::newRow("empty base kept") << QByteArray(R"({"baseUrl":""})") << ""
                                   << "";
  QTest::newRow("base not trimmed") << QByteArray(R"({"baseUrl":" http://h "})") << " http://h "
                                    << " http://h ";
}

void AppConfigTest::wsDerivation() {
  QFETCH(QByteArray, file);
  QFETCH(QString, base);
  QFETCH(QString, ws);
  AppConfig::initialize(test::writeTempFile(file));
  QCOMPARE(AppConfig::baseUrl(), base);
  QCOMPARE(AppConfig::wsBaseUrl(), ws);
  QCOMPARE(ApiConstants::wsBaseUrl(), ws);
}

// Unlike baseUrl, the fallback address is trimmed before the socket address is derived from it. In
// the second load the three spaces trim to nothing and the empty fallback base offers nothing to
// derive from, so the result is empty.
void AppConfigTest::fallbackTrimmedAndDerived() {
  load(R"({"fallbackBaseUrl": "  https://backup.example.com  "})");
  QCOMPARE(AppConfig::fallbackBaseUrl(), QStringLiteral("https://backup.example.com"));
  QCOMPARE(AppConfig::fallbackWsBaseUrl(), QStringLiteral("wss://backup.example.com"));
  AppConfig::resetForTesting();
  load(R"({"fallbackBaseUrl": "", "fallbackWsBaseUrl": "   "})");
  QCOMPARE(AppConfig::fallbackWsBaseUrl(), QString());
}

// Text is matched without regard to case or outer spaces, so " YES " is true. "off" does not
// switch blogStatus off: it stays true, as with an empty file. The number 2 is true and 0.0 false,
// and a list is accepted without failing the load.
void AppConfigTest::flags() {
  load(R"({"demoStatus": " YES ", "blogStatus": "off", "twoFaStatus": 2, "recaptchaStatus": 0.0,
           "googleAuthStatus": [1], "maintenanceStatus": "1"})");
  QCOMPARE(AppConfig::demoStatus(), true);
  QCOMPARE(AppConfig::blogStatus(), true);
  QCOMPARE(AppConfig::twoFaStatus(), true);
  QCOMPARE(AppConfig::recaptchaStatus(), false);
  QCOMPARE(AppConfig::googleAuthStatus(), false);
  QCOMPARE(AppConfig::maintenanceStatus(), true);
}

void AppConfigTest::numbersTruncatedButTextFails() {
  // 90.9 tells truncation from rounding, which would give 91. The text "90" below is refused, not
  // parsed.
  load(R"({"settingsCacheDuration": 90.9})");
  QCOMPARE(AppConfig::settingsCacheDuration(), 90);
  AppConfig::resetForTesting();
  QVERIFY(loadError(R"({"settingsCacheDuration": "90"})").startsWith("Failed to load app configuration."));
  QVERIFY(!AppConfig::isInitialized());
}

// The array row is valid JSON but not an object. The last row shows that types are checked on
// load, not when a key is first read.
void AppConfigTest::loadFailures_data() {
  QTest::addColumn<QByteArray>("content");
  QTest::newRow("not json") << QByteArray("{baseUrl:");
  QTest::newRow("array") << QByteArray("[1,2]");
  QTest::newRow("number baseUrl") << QByteArray(R"({"baseUrl": 42})");
  QTest::newRow("unused key of wrong type") << QByteArray(R"({"paypalClientId": true})");
}

void AppConfigTest::loadFailures() {
  QFETCH(QByteArray, content);
  const QString message = loadError(content);
  QVERIFY2(message.startsWith(QStringLiteral("Failed to load app configuration. Please ensure "
                                             "assets/config/app_config.json exists and is valid.\nError: ")),
           qPrintable(message));
  // A failed load leaves nothing half set: reads go on throwing as they do before any load.
  QVERIFY(!AppConfig::isInitialized());
  QVERIFY_THROWS_EXCEPTION(PlainException, AppConfig::appName());
}

void AppConfigTest::secondInitializeIsNoOp() {
  const QString path = test::writeTempFile(R"({"appName": "First"})");
  AppConfig::initialize(path);
  // Rewriting the same file shows that the second call does not read it again; otherwise the name
  // would become "Second".
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(R"({"appName": "Second"})");
  f.close();
  AppConfig::initialize(path);
  QCOMPARE(AppConfig::appName(), QStringLiteral("First"));
  // A missing file is a load failure too.
  AppConfig::resetForTesting();
  QVERIFY_THROWS_EXCEPTION(PlainException, AppConfig::initialize(QStringLiteral("/nonexistent/app_config.json")));
}

void AppConfigTest::fallbackHostSwitch() {
  load(R"({"baseUrl": "http://primary:1", "wsBaseUrl": "ws://primary-ws:1"})");
  AppConfig::useFallbackHost();  // empty fallback: nothing changes
  QCOMPARE(AppConfig::baseUrl(), QStringLiteral("http://primary:1"));
  QCOMPARE(AppConfig::wsBaseUrl(), QStringLiteral("ws://primary-ws:1"));

  AppConfig::resetForTesting();
  load(R"({"baseUrl": "http://primary:1", "fallbackBaseUrl": "https://backup:2"})");
  AppConfig::useFallbackHost();
  QCOMPARE(AppConfig::baseUrl(), QStringLiteral("https://backup:2"));
  QCOMPARE(AppConfig::wsBaseUrl(), QStringLiteral("wss://backup:2"));
  QCOMPARE(ApiConstants::wsBaseUrl(), QStringLiteral("wss://backup:2"));
}

void AppConfigTest::socketAddresses_data() {
  QTest::addColumn<QString>("wsBase");
  QTest::addColumn<QString>("path");
  QTest::addColumn<QString>("address");
  const QStringList paths = {"/api/exchange/market", "/api/ws/forex/prices", "/api/user", "/api/user/support/ticket"};
  for (const QString& path : paths) {
    for (const QString& base : {QStringLiteral("ws://h:4000"), QStringLiteral("wss://api.example.com")}) {
      QTest::newRow(qPrintable(base + path)) << base << path << base + path;
      QTest::newRow(qPrintable(base + "/ + " + path)) << base + u'/' << path << base + path;
    }
    QTest::newRow(qPrintable("under a folder/ + " + path))
        << "wss://h.example/socket/" << path << "wss://h.example/socket" + path;
  }
}

void AppConfigTest::socketAddresses() {
  QFETCH(QString, wsBase);
  QFETCH(QString, path);
  QFETCH(QString, address);
  // The base goes into the JSON unescaped, so table rows must not hold quotes or backslashes. The
  // named array keeps constData() valid during the load.
  const QByteArray file = QByteArray(R"({"wsBaseUrl": ")") + wsBase.toUtf8() + R"("})";
  load(file.constData());
  QCOMPARE(ApiConstants::socketAddress(path), address);
  // The free function must agree with the address built from the loaded configuration.
  QCOMPARE(joinSocketAddress(wsBase, path), address);
}
