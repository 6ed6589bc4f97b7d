/*
 * Checks that EncryptedFileStore keeps values on disk unreadable without their key, and that it
 * carries on when the file or the key is unusable. A restart is played by making a second store on
 * the same path: with the same key provider it must see the old values, with another it must not.
 * Tests look at the raw file or damage it directly, and use the provider's switches and read
 * counter to steer and watch key access.
 */
#include "core/storage/encrypted_file_store_test.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include "core/storage/encrypted_file_store.h"
#include "core/storage/in_memory_key_provider.h"
#include "support/hostile_input.h"
#include "support/test_support.h"

using namespace qv;

namespace {

QString freshStorePath() {
  return test::freshTempPath(QStringLiteral("secure_store.bin"));
}

// Gives an empty array when the file cannot be opened, so callers check for emptiness before
// trusting that something is absent.
QByteArray rawBytes(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

// Contains a readable phrase that the first test searches for in the raw file.
const QString kToken = QStringLiteral("eyJhbGciOiJIUzI1NiJ9.secret-access-token");

}  // namespace

void EncryptedFileStoreTest::valuesSurviveRestartAndAreNotInClear() {
  const QString path = freshStorePath();
  auto keys = std::make_shared<InMemoryKeyProvider>();
  {
    EncryptedFileStore store(path, keys);
    test::await(store.write("access_token", kToken));
    // An empty string is a stored value, not a missing one: it reads back as "" and containsKey is
    // true, while an unknown key reads as nullopt.
    test::await(store.write("session_id", ""));
    QVERIFY(store.isPersistent());
  }
  const QByteArray raw = rawBytes(path);
  // Without this, the checks for absent text would pass on a missing file.
  QVERIFY(!raw.isEmpty());
  QVERIFY(!raw.contains("secret-access-token"));
  QVERIFY(!raw.contains("access_token"));
  QVERIFY(!raw.contains(keys->key));
  // Octal mode: read and write for the owner, nothing for others.
  QCOMPARE(test::fileMode(path), 0600);

  EncryptedFileStore restarted(path, keys);
  QCOMPARE(test::await(restarted.read("access_token")), kToken);
  QCOMPARE(test::await(restarted.read("session_id")), QString(""));
  QVERIFY(test::await(restarted.containsKey("session_id")));
  QCOMPARE(test::await(restarted.read("csrf_token")), std::nullopt);
}

void EncryptedFileStoreTest::removeAndDeleteAll() {
  const QString path = freshStorePath();
  auto keys = std::make_shared<InMemoryKeyProvider>();
  EncryptedFileStore store(path, keys);
  test::await(store.write("a", "1"));
  test::await(store.write("b", "2"));
  test::await(store.remove("a"));
  // Removing a key that does not exist must not throw.
  test::await(store.remove("never-there"));
  QVERIFY(!test::await(store.containsKey("a")));
  // A fresh store has no values in memory, so this reads what really reached the disk.
  QCOMPARE(test::await(EncryptedFileStore(path, keys).read("b")), QStringLiteral("2"));
  test::await(store.deleteAll());
  QVERIFY(!test::await(EncryptedFileStore(path, keys).containsKey("b")));
}

void EncryptedFileStoreTest::corruptFileReadsEmptyAndIsReplaced_data() {
  // Picks the kind of damage: 0 replaces the whole content, 1 changes one bit, 2 cuts the file
  // short.
  QTest::addColumn<int>("damage");
  QTest::newRow("garbage") << 0;
  QTest::newRow("flipped byte") << 1;
  QTest::newRow("truncated") << 2;
}

void EncryptedFileStoreTest::corruptFileReadsEmptyAndIsReplaced() {
  QFETCH(int, damage);
  const QString path = freshStorePath();
  auto keys = std::make_shared<InMemoryKeyProvider>();
  test::await(EncryptedFileStore(path, keys).write("access_token", kToken));
  QByteArray raw = rawBytes(path);
  if (damage == 0) raw = "not a store file at all";
  // Flips a single bit in the third byte from the end, leaving length and beginning intact.
  if (damage == 1) raw[raw.size() - 3] = static_cast<char>(raw[raw.size() - 3] ^ 0x40);
  if (damage == 2) raw.truncate(20);
  {
    QFile f(path);
    // WriteOnly truncates the file, so only the damaged bytes remain.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(raw);
  }
  EncryptedFileStore store(path, keys);
  QCOMPARE(test::await(store.read("access_token")), std::nullopt);
  // The unreadable file must not block later writes; the restarted store below shows that a valid
  // one took its place.
  test::await(store.write("session_id", "s1"));
  EncryptedFileStore restarted(path, keys);
  QCOMPARE(test::await(restarted.read("session_id")), QStringLiteral("s1"));
}

void EncryptedFileStoreTest::lostKeyReadsEmpty() {
  const QString path = freshStorePath();
  test::await(EncryptedFileStore(path, std::make_shared<InMemoryKeyProvider>()).write("access_token", kToken));
  // Another keyring (the key is gone): the old file cannot be read, a new key takes over.
  auto other = std::make_shared<InMemoryKeyProvider>();
  EncryptedFileStore store(path, other);
  QCOMPARE(test::await(store.read("access_token")), std::nullopt);
  // The read alone was enough to create the new key, before anything was written.
  QVERIFY(!other->key.isEmpty());
  test::await(store.write("access_token", "t2"));
  QCOMPARE(test::await(EncryptedFileStore(path, other).read("access_token")), QStringLiteral("t2"));
}

void EncryptedFileStoreTest::noKeyringKeepsValuesForTheRunOnly_data() {
  QTest::addColumn<bool>("unreachable");
  QTest::addColumn<bool>("failWrites");
  QTest::newRow("keyring unreachable") << true << false;
  QTest::newRow("key cannot be kept") << false << true;
}

void EncryptedFileStoreTest::noKeyringKeepsValuesForTheRunOnly() {
  QFETCH(bool, unreachable);
  QFETCH(bool, failWrites);
  const QString path = freshStorePath();
  auto keys = std::make_shared<InMemoryKeyProvider>();
  keys->unreachable = unreachable;
  keys->failWrites = failWrites;
  EncryptedFileStore store(path, keys);
  test::await(store.write("access_token", kToken));
  QCOMPARE(test::await(store.read("access_token")), kToken);
  // Reading back works within this store, but it must say that the values will not last.
  QVERIFY(!store.isPersistent());
  // Nothing reached the disk, in clear or otherwise.
  QVERIFY(!QFile::exists(path));
  // The keyring works again, so the empty result below can only mean that nothing was stored.
  keys->unreachable = false;
  keys->failWrites = false;
  QCOMPARE(test::await(EncryptedFileStore(path, keys).read("access_token")), std::nullopt);
}

void EncryptedFileStoreTest::keyFetchedOncePerStore() {
  const QString path = freshStorePath();
  auto keys = std::make_shared<InMemoryKeyProvider>();
  test::await(EncryptedFileStore(path, keys).write("a", "1"));
  // Clears the count left by the store that wrote the value, so only the next store's key reads
  // are counted.
  keys->reads = 0;
  EncryptedFileStore store(path, keys);
  // Both reads start before either is awaited, so the second must join the key fetch of the first
  // instead of making its own.
  auto first = store.read("a");
  auto second = store.read("a");
  QCOMPARE(test::await(std::move(first)), QStringLiteral("1"));
  QCOMPARE(test::await(std::move(second)), QStringLiteral("1"));
  QCOMPARE(keys->reads, 1);
}

void EncryptedFileStoreTest::failedWriteThrowsAndKeepsPreviousValue() {
  const QString path = freshStorePath();
  auto keys = std::make_shared<InMemoryKeyProvider>();
  EncryptedFileStore store(path, keys);
  test::await(store.write("k", "old"));
  QFile::remove(path);
  QVERIFY(QDir().mkpath(path));  // a directory in the file's place: writes fail
  QVERIFY_THROWS_EXCEPTION(std::exception, test::await(store.write("k", "new")));
  // The file is gone, so "old" can only come from memory: a failed write must not leave the new
  // value there.
  QCOMPARE(test::await(store.read("k")), QStringLiteral("old"));
}
