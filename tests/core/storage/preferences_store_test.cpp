#include "core/storage/preferences_store_test.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "core/storage/file_preferences_store.h"
#include "support/hostile_input.h"
#include "support/test_support.h"

using namespace qv;

namespace {

QString freshPreferencesPath() {
  return test::freshTempPath(QStringLiteral("preferences.json"));
}

}  // namespace

void PreferencesStoreTest::typedValuesSurviveRestart() {
  const QString path = freshPreferencesPath();
  {
    FilePreferencesStore store(path);
    QVERIFY(store.setString("text", QStringLiteral("héllo")));
    QVERIFY(store.setStringList("list", {"EURUSD", "GBPUSD"}));
    QVERIFY(store.setBool("flag", true));
    QVERIFY(store.setInt("whole", 1'700'000'000'123LL));
    QVERIFY(store.setDouble("real", 3.0));
    QVERIFY(store.setStringList("empty", {}));
  }
  FilePreferencesStore again(path);
  QCOMPARE(again.getString("text"), QStringLiteral("héllo"));
  QCOMPARE(again.getStringList("list"), QStringList({"EURUSD", "GBPUSD"}));
  QCOMPARE(again.getBool("flag"), true);
  QCOMPARE(again.getInt("whole"), 1'700'000'000'123LL);
  // 3.0 stays a real number, not a whole one.
  QCOMPARE(again.getDouble("real"), 3.0);
  QCOMPARE(again.getInt("real"), std::nullopt);
  QCOMPARE(again.getStringList("empty"), QStringList());
}

void PreferencesStoreTest::otherTypeOrMissingAnswersNone() {
  FilePreferencesStore store(freshPreferencesPath());
  store.setInt("n", 5);
  QCOMPARE(store.getString("n"), std::nullopt);
  QCOMPARE(store.getBool("n"), std::nullopt);
  QCOMPARE(store.getDouble("n"), std::nullopt);
  QCOMPARE(store.getString("absent"), std::nullopt);
  QVERIFY(!store.containsKey("absent"));
  QVERIFY(store.containsKey("n"));
  // JSON cannot hold NaN: refused rather than stored as something else.
  QVERIFY(!store.setDouble("nan", std::nan("")));
  QVERIFY(!store.containsKey("nan"));
}

void PreferencesStoreTest::removeAndKeys() {
  const QString path = freshPreferencesPath();
  FilePreferencesStore store(path);
  store.setString("a", "1");
  store.setString("b", "2");
  QVERIFY(store.remove("a"));
  QVERIFY(store.remove("never-there"));
  QCOMPARE(store.keys(), QStringList({"b"}));
  QCOMPARE(FilePreferencesStore(path).keys(), QStringList({"b"}));
}

void PreferencesStoreTest::unreadableFileStartsEmptyAndIsReplaced_data() {
  QTest::addColumn<QByteArray>("content");
  QTest::newRow("not JSON") << QByteArray("{broken");
  QTest::newRow("not an object") << QByteArray("[1, 2]");
  QTest::newRow("empty") << QByteArray();
}

void PreferencesStoreTest::unreadableFileStartsEmptyAndIsReplaced() {
  QFETCH(QByteArray, content);
  const QString path = test::writeTempFile(content, "preferences.json");
  FilePreferencesStore store(path);
  QVERIFY(store.keys().isEmpty());
  QVERIFY(store.setString("theme", "dark"));
  QCOMPARE(FilePreferencesStore(path).getString("theme"), QStringLiteral("dark"));
}

void PreferencesStoreTest::failedWriteKeepsPreviousValue() {
  // A directory where the file should be: every save fails.
  const QString path = freshPreferencesPath();
  FilePreferencesStore store(path);
  QVERIFY(store.setString("k", "old"));
  QFile::remove(path);
  QVERIFY(QDir().mkpath(path));
  QVERIFY(!store.setString("k", "new"));
  QCOMPARE(store.getString("k"), QStringLiteral("old"));
  QVERIFY(!store.remove("k"));
  QVERIFY(store.containsKey("k"));
}

// Created 0600 in a 0700 folder, and put back to 0600 by a rewrite.
void PreferencesStoreTest::fileAndFolderAreOwnerOnly() {
  QTemporaryDir dir;
  const QString folder = dir.filePath(QStringLiteral("app"));
  const QString path = folder + QStringLiteral("/preferences.json");
  FilePreferencesStore store(path);
  QVERIFY(store.setString("user_data", "{}"));
  QCOMPARE(test::fileMode(path), 0600);
  QCOMPARE(test::fileMode(folder), 0700);
  QVERIFY(QFile::setPermissions(
      path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
  QVERIFY(QFile::setPermissions(folder, QFile::permissions(folder) | QFileDevice::ReadOther | QFileDevice::ExeOther));
  QVERIFY(store.setString("user_data", "{\"a\":1}"));
  QCOMPARE(test::fileMode(path), 0600);
  QCOMPARE(test::fileMode(folder), 0700);
}

void PreferencesStoreTest::hostileFileStartsEmpty_data() {
  QTest::addColumn<QByteArray>("content");
  QTest::newRow("nested 100,000 levels") << test::nestedJson(100'000, R"({"a":)", "}");
  QTest::newRow("over 16 MB") << QByteArray("{\"a\":\"") + QByteArray(17 * 1024 * 1024, 'x') + "\"}";
}

void PreferencesStoreTest::hostileFileStartsEmpty() {
  QFETCH(QByteArray, content);
  const QString path = test::writeTempFile(content, QStringLiteral("preferences.json"));
  FilePreferencesStore store(path);
  QVERIFY(store.keys().isEmpty());
  QVERIFY(store.setString("b", "2"));
  QCOMPARE(FilePreferencesStore(path).getString("b"), QStringLiteral("2"));
}
