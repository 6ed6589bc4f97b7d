#include "core/storage/preferences_store_test.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "core/storage/file_preferences_store.h"
#include "support/hostile_input.h"
#include "support/test_support.h"
#include "support/worker_gate.h"

using namespace qv;

namespace {

QString freshPreferencesPath() {
  return test::freshTempPath(QStringLiteral("preferences.json"));
}

// What the file on disk holds, read past any store.
Json fileValues(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return Json();
  return json::parse(file.readAll().toStdString());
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

// A value stored in the background reads back at once and waits for a worker to
// reach the file; a change stored now is on disk at once, background values with
// it; the background write that then comes late writes nothing older.
void PreferencesStoreTest::backgroundWriteNeverPutsBackAnOlderState() {
  const QString path = freshPreferencesPath();
  FilePreferencesStore store(path);
  {
    test::WorkerGate gate;
    QVERIFY(store.setStringInBackground("prices", "p1"));
    QCOMPARE(store.getString("prices"), QStringLiteral("p1"));
    QVERIFY(fileValues(path).is_null());
    QVERIFY(store.setString("theme", "dark"));
    QCOMPARE(fileValues(path).dump(), (Json{{"prices", "p1"}, {"theme", "dark"}}).dump());
    QVERIFY(store.setStringInBackground("prices", "p2"));
    QVERIFY(store.remove("theme"));
    QCOMPARE(fileValues(path).dump(), (Json{{"prices", "p2"}}).dump());
    gate.open();
  }
  store.finishWrites();
  QCOMPARE(fileValues(path).dump(), (Json{{"prices", "p2"}}).dump());
}

void PreferencesStoreTest::backgroundValuesAreOnDiskBeforeTheFileIsNeeded_data() {
  QTest::addColumn<QString>("moment");
  QTest::newRow("the store ends") << "end";
  QTest::newRow("the program quits") << "quit";
  QTest::newRow("another store opens the file") << "open";
}

// While every worker is busy elsewhere, the value waiting for one is written all
// the same at the moments the file is needed.
void PreferencesStoreTest::backgroundValuesAreOnDiskBeforeTheFileIsNeeded() {
  QFETCH(QString, moment);
  const QString path = freshPreferencesPath();
  test::WorkerGate gate;
  auto store = std::make_unique<FilePreferencesStore>(path);
  QVERIFY(store->setStringInBackground("accounts", "a1"));
  if (moment == "end") {
    store.reset();
  } else if (moment == "quit") {
    QVERIFY(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection));
  } else {
    QCOMPARE(FilePreferencesStore(path).getString("accounts"), QStringLiteral("a1"));
  }
  QCOMPARE(fileValues(path).dump(), (Json{{"accounts", "a1"}}).dump());
}

// A background write the disk refuses leaves the value readable, and the next
// write that succeeds carries it.
void PreferencesStoreTest::failedBackgroundWriteIsCarriedByTheNext() {
  const QString path = freshPreferencesPath();
  FilePreferencesStore store(path);
  QVERIFY(QDir().mkpath(path));  // a directory where the file should be
  QVERIFY(store.setStringInBackground("prices", "p1"));
  store.finishWrites();
  QCOMPARE(store.getString("prices"), QStringLiteral("p1"));
  QVERIFY(QDir(path).removeRecursively());
  QVERIFY(store.setString("theme", "dark"));
  QCOMPARE(fileValues(path).dump(), (Json{{"prices", "p1"}, {"theme", "dark"}}).dump());
}
