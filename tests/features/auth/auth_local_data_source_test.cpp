#include "features/auth/auth_local_data_source_test.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "core/errors/exceptions.h"
#include "core/storage/encrypted_file_store.h"
#include "core/storage/file_preferences_store.h"
#include "core/storage/in_memory_key_provider.h"
#include "core/storage/in_memory_preferences_store.h"
#include "core/storage/in_memory_secure_store.h"
#include "features/auth/data/datasources/auth_local_data_source_impl.h"
#include "support/test_support.h"

using namespace qv;

namespace {

struct Fixture {
  std::shared_ptr<InMemorySecureStore> secure = std::make_shared<InMemorySecureStore>();
  std::shared_ptr<InMemoryPreferencesStore> prefs = std::make_shared<InMemoryPreferencesStore>();
  AuthLocalDataSourceImpl source{secure, prefs};
};

template <class T>
QString cacheFailureOf(QCoro::Task<T>&& task) {
  try {
    test::await(std::move(task));
  } catch (const CacheException& e) {
    return e.message();
  } catch (...) {
    return QStringLiteral("<other exception>");
  }
  return QStringLiteral("<no exception>");
}

const Json kUser = {
    {"id", "u-1"}, {"email", "ada@example.com"}, {"firstName", "Ada"}, {"createdAt", "2024-01-02T03:04:05.000Z"}};

}  // namespace

void AuthLocalDataSourceTest::savesTokensUnderTheirKeys() {
  Fixture f;
  test::await(f.source.saveTokens("jwt", "csrf", "placeholder", "sid"));
  const auto& v = f.secure->values();
  QCOMPARE(v.value("access_token"), QStringLiteral("jwt"));
  QCOMPARE(v.value("csrf_token"), QStringLiteral("csrf"));
  QCOMPARE(v.value("session_id"), QStringLiteral("sid"));
  QCOMPARE(v.value("refresh_token"), QStringLiteral("placeholder"));
  QCOMPARE(test::await(f.source.getAccessToken()), QStringLiteral("jwt"));
  QCOMPARE(test::await(f.source.getSessionId()), QStringLiteral("sid"));
}

void AuthLocalDataSourceTest::emptySessionIdCountsAsPresent() {
  Fixture f;
  test::await(f.source.saveTokens("jwt", "", "placeholder", ""));
  QCOMPARE(test::await(f.source.getSessionId()), QString(""));
  QVERIFY(test::await(f.source.hasValidTokens()));
}

void AuthLocalDataSourceTest::hasValidTokensNeedsBoth_data() {
  QTest::addColumn<bool>("access");
  QTest::addColumn<bool>("session");
  QTest::addColumn<bool>("valid");
  QTest::newRow("neither") << false << false << false;
  QTest::newRow("access only") << true << false << false;
  QTest::newRow("session only") << false << true << false;
  QTest::newRow("both") << true << true << true;
}

void AuthLocalDataSourceTest::hasValidTokensNeedsBoth() {
  QFETCH(bool, access);
  QFETCH(bool, session);
  QFETCH(bool, valid);
  Fixture f;
  if (access) f.secure->values().insert("access_token", "jwt");
  if (session) f.secure->values().insert("session_id", "sid");
  QCOMPARE(test::await(f.source.hasValidTokens()), valid);
}

void AuthLocalDataSourceTest::hasValidTokensIsFalseWhenTheStoreFails() {
  Fixture f;
  f.secure->values() = {{"access_token", "jwt"}, {"session_id", "sid"}};
  f.secure->failing = true;
  QCOMPARE(test::await(f.source.hasValidTokens()), false);
}

void AuthLocalDataSourceTest::storeFailuresHaveTheirTexts() {
  Fixture f;
  f.secure->failing = true;
  QCOMPARE(cacheFailureOf(f.source.saveTokens("a", "b", "placeholder", "d")), QStringLiteral("Failed to save tokens"));
  QCOMPARE(cacheFailureOf(f.source.getAccessToken()), QStringLiteral("Failed to get access token"));
  QCOMPARE(cacheFailureOf(f.source.getSessionId()), QStringLiteral("Failed to get session ID"));
  QCOMPARE(cacheFailureOf(f.source.clearTokens()), QStringLiteral("Failed to clear tokens"));
}

void AuthLocalDataSourceTest::cachedUserRoundTrip() {
  Fixture f;
  QVERIFY(!test::await(f.source.getCachedUserJson()).has_value());
  test::await(f.source.cacheUserJson(kUser));
  // Kept as JSON text, key order included.
  QCOMPARE(f.prefs->getString("user_data"), QString::fromStdString(kUser.dump()));
  auto back = test::await(f.source.getCachedUserJson());
  QVERIFY(back.has_value());
  QCOMPARE(back->dump(), kUser.dump());
}

void AuthLocalDataSourceTest::unreadableCachedUser_data() {
  QTest::addColumn<QString>("stored");
  QTest::newRow("not JSON") << "{not json";
  QTest::newRow("JSON but not a record") << "[1,2]";
  QTest::newRow("empty text") << "";
}

void AuthLocalDataSourceTest::unreadableCachedUser() {
  QFETCH(QString, stored);
  Fixture f;
  f.prefs->setString("user_data", stored);
  QCOMPARE(cacheFailureOf(f.source.getCachedUserJson()), QStringLiteral("Failed to get cached user"));
}

void AuthLocalDataSourceTest::preferencesFailuresHaveTheirTexts() {
  Fixture f;
  f.prefs->setString("user_data", QString::fromStdString(kUser.dump()));
  f.prefs->failWrites = true;
  QCOMPARE(cacheFailureOf(f.source.cacheUserJson(kUser)), QStringLiteral("Failed to cache user"));
  QCOMPARE(cacheFailureOf(f.source.clearUserData()), QStringLiteral("Failed to clear user data"));
}

void AuthLocalDataSourceTest::signOutLeavesNothing() {
  Fixture f;
  test::await(f.source.saveTokens("jwt", "csrf", "placeholder", "sid"));
  test::await(f.source.cacheUserJson(kUser));
  test::await(f.source.clearTokens());
  test::await(f.source.clearUserData());
  QVERIFY(f.secure->values().isEmpty());
  QVERIFY(!f.prefs->containsKey("user_data"));
  QVERIFY(!test::await(f.source.hasValidTokens()));
  QVERIFY(!test::await(f.source.getCachedUserJson()).has_value());
}

void AuthLocalDataSourceTest::sessionSurvivesRestart() {
  QTemporaryDir dir;
  const QString securePath = dir.path() + "/secure_store.bin";
  const QString prefsPath = dir.path() + "/preferences.json";
  auto keyring = std::make_shared<InMemoryKeyProvider>();
  const QString token = QStringLiteral("eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiJ1LTEifQ.signature-part");
  {
    AuthLocalDataSourceImpl source(std::make_shared<EncryptedFileStore>(securePath, keyring),
                                   std::make_shared<FilePreferencesStore>(prefsPath));
    test::await(source.saveTokens(token, "csrf-value", "placeholder", "session-value"));
    test::await(source.cacheUserJson(kUser));
  }
  // A new process: new store objects on the same files and the same keyring.
  auto secure = std::make_shared<EncryptedFileStore>(securePath, keyring);
  AuthLocalDataSourceImpl restarted(secure, std::make_shared<FilePreferencesStore>(prefsPath));
  QVERIFY(test::await(restarted.hasValidTokens()));
  QCOMPARE(test::await(restarted.getAccessToken()), token);
  QCOMPARE(test::await(restarted.getSessionId()), QStringLiteral("session-value"));
  QCOMPARE(test::await(secure->read("csrf_token")), QStringLiteral("csrf-value"));
  QCOMPARE(test::await(secure->read("refresh_token")), QStringLiteral("placeholder"));
  QCOMPARE(test::await(restarted.getCachedUserJson()).value_or(Json()).dump(), kUser.dump());

  QFile raw(securePath);
  QVERIFY(raw.open(QIODevice::ReadOnly));
  const QByteArray bytes = raw.readAll();
  for (const QByteArray& secret : {QByteArray("eyJhbGciOiJIUzI1NiJ9"), QByteArray("signature-part"),
                                   QByteArray("csrf-value"), QByteArray("session-value")}) {
    QVERIFY2(!bytes.contains(secret), secret.constData());
  }
}
