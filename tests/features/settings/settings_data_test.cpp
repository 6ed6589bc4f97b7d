/*
 * Tests the settings repository with its remote and local sources against a loopback server and an
 * in-memory store. A good answer is parsed, returned and stored; a failed or malformed one falls
 * back to the stored copy, or to a server failure if there is none. init() builds everything anew
 * for each test and each data row, and cleanup() takes it down, so stored values never leak from
 * one case to the next.
 */
#include "features/settings/settings_data_test.h"

#include <QNetworkAccessManager>
#include <QTest>

#include "backend/loopback_backend.h"
#include "core/config/app_config.h"
#include "core/network/api_client.h"
#include "core/network/network_info.h"
#include "core/storage/in_memory_preferences_store.h"
#include "core/storage/in_memory_secure_store.h"
#include "features/settings/data/datasources/settings_local_data_source.h"
#include "features/settings/data/datasources/settings_remote_data_source.h"
#include "features/settings/data/repositories/settings_repository_impl.h"
#include "support/test_support.h"

using namespace qv;
using backend::Reply;

namespace {

// Has both lists, as the stored form requires, and a brand value that the server replies never
// contain, so a result can be traced to the store.
const QString kStoredCopy = R"({"settings":[{"key":"brand","value":"stored"}],"extensions":["forex"]})";

}  // namespace

SettingsDataTest::SettingsDataTest() = default;
SettingsDataTest::~SettingsDataTest() = default;

void SettingsDataTest::init() {
  server_ = std::make_unique<backend::LoopbackBackend>();
  // The server has to be running before its base URL is read for the configuration below.
  QVERIFY(server_->start());
  AppConfig::resetForTesting();
  // The configuration is shared by the whole process, hence the reset before it. Both URLs point
  // at the loopback server, so a retry on the fallback address stays there too.
  AppConfig::initialize(test::writeTempConfig(
      Json{{"baseUrl", json::toStd(server_->baseUrl())}, {"fallbackBaseUrl", json::toStd(server_->baseUrl())}}));
  auto client =
      std::make_shared<ApiClient>(std::make_shared<QNetworkAccessManager>(), std::make_shared<InMemorySecureStore>());
  store_ = std::make_shared<InMemoryPreferencesStore>();
  // Starts at the current time but moves only when a test advances it, so timestamps can be
  // compared exactly.
  clock_ = std::make_unique<ManualClock>(QDateTime::currentMSecsSinceEpoch());
  repository_ = std::make_shared<SettingsRepositoryImpl>(std::make_shared<SettingsRemoteDataSourceImpl>(client),
                                                         std::make_shared<SettingsLocalDataSourceImpl>(store_, *clock_),
                                                         std::make_shared<NetworkInfoImpl>(), *clock_);
}

void SettingsDataTest::cleanup() {
  // Goes first, so that nothing still refers to the old clock when the next init() replaces it.
  repository_.reset();
  server_.reset();
  AppConfig::resetForTesting();
}

void SettingsDataTest::answerIsReadAndStored() {
  server_->on(
      "GET", "/api/settings",
      Reply::json({{"settings",
                    {{{"key", "a"}, {"value", "1"}}, {{"key", "b"}, {"value", "2"}}, {{"key", "a"}, {"value", "3"}}}},
                   {"extensions", {"forex", "p2p"}}}));
  const auto result = test::await(repository_->getSettings({}));
  QVERIFY(result.has_value());
  QCOMPARE(result->settings.value("a"), QString("3"));  // the later duplicate wins
  QCOMPARE(result->settings.value("b"), QString("2"));
  QCOMPARE(result->extensions, QStringList({"forex", "p2p"}));
  QCOMPARE(result->lastUpdated, clock_->now());

  // The stored text keeps both "a" entries in the order received; duplicates are merged only in
  // the map that is returned.
  QCOMPARE(store_->getString("app_settings").value(),
           QString(R"({"settings":[{"key":"a","value":"1"},{"key":"b","value":"2"},)"
                   R"({"key":"a","value":"3"}],"extensions":["forex","p2p"]})"));
  QVERIFY(store_->getString("settings_timestamp").has_value());
  QVERIFY(repository_->isSettingsCached());
}

void SettingsDataTest::emptyAnswerIsAccepted() {
  server_->on("GET", "/api/settings", Reply::json({{"settings", Json::array()}, {"extensions", nullptr}}));
  const auto result = test::await(repository_->getSettings({}));
  QVERIFY(result.has_value());
  QVERIFY(result->settings.isEmpty());
  QVERIFY(result->extensions.isEmpty());
  // A null list of extensions is read as empty and written back as [], so the stored copy has both
  // lists and can be read again.
  QCOMPARE(store_->getString("app_settings").value(), QString(R"({"settings":[],"extensions":[]})"));
}

void SettingsDataTest::malformedAnswerServesStoredCopy_data() {
  QTest::addColumn<int>("status");
  QTest::addColumn<QByteArray>("body");
  // Values must be text, so the number 1 makes the whole answer unusable instead of being
  // converted. The next two rows do the same with a missing list and a non-text extension.
  QTest::newRow("numeric value") << 200 << QByteArray(R"({"settings":[{"key":"a","value":1}]})");
  QTest::newRow("no settings list") << 200 << QByteArray(R"({"extensions":["forex"]})");
  QTest::newRow("extension not text") << 200 << QByteArray(R"({"settings":[],"extensions":[7]})");
  QTest::newRow("server error") << 500 << QByteArray(R"({"message":"down"})");
}

void SettingsDataTest::malformedAnswerServesStoredCopy() {
  QFETCH(int, status);
  QFETCH(QByteArray, body);
  // Only the copy is stored, without a timestamp, so it has to be served even though its age is
  // unknown.
  store_->setString("app_settings", kStoredCopy);
  server_->on("GET", "/api/settings", Reply::text(body, status));
  const auto result = test::await(repository_->getSettings({}));
  QVERIFY(result.has_value());
  QCOMPARE(result->settings.value("brand"), QString("stored"));
  QCOMPARE(result->extensions, QStringList({"forex"}));
  QCOMPARE(store_->getString("app_settings").value(), kStoredCopy);  // a failure does not overwrite it
}

void SettingsDataTest::noStoredCopyGivesServerFailure() {
  server_->on("GET", "/api/settings", Reply::json({{"settings", {{{"key", "a"}, {"value", 1}}}}}));
  const auto result = test::await(repository_->getSettings({}));
  QVERIFY(!result.has_value());
  // The store is empty here, so the parse error from the numeric value surfaces as a server
  // failure. Only the start of the message is compared, as the rest depends on that error.
  QVERIFY(result.error().is(Failure::Kind::Server));
  QVERIFY2(result.error().message().startsWith(
               "Server error and no cached data: Exception: Unexpected error fetching settings: "),
           qPrintable(result.error().message()));
}

void SettingsDataTest::corruptStoredCopyIsRemoved() {
  store_->setString("app_settings", R"({"settings":[]})");  // the stored form needs both lists
  // The timestamp is current, so the copy is not refused for its age. Both keys must go, since a
  // timestamp without its copy would describe nothing.
  store_->setString("settings_timestamp", clock_->now().toString(Qt::ISODate));
  server_->on("GET", "/api/settings", Reply::empty(503));
  const auto result = test::await(repository_->getSettings({}));
  QVERIFY(!result.has_value());
  QVERIFY(!store_->containsKey("app_settings"));
  QVERIFY(!store_->containsKey("settings_timestamp"));
}

void SettingsDataTest::cacheAge() {
  SettingsLocalDataSourceImpl local(store_, *clock_);
  QVERIFY(!local.isSettingsCached());
  local.cacheSettings({});
  QVERIFY(local.isSettingsCached());
  // The copy counts as cached for less than one hour: at 3,599,999 ms it still does, at 3,600,000
  // ms it no longer does.
  clock_->advance(3'599'999);
  QVERIFY(local.isSettingsCached());
  clock_->advance(1);
  QVERIFY(!local.isSettingsCached());
  // A text that is not a date gives no timestamp at all instead of an invalid one.
  store_->setString("settings_timestamp", "yesterday");
  QVERIFY(!local.getCachedTimestamp());
}
