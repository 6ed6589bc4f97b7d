/*
 * Checks the helpers that keep JSON text in preference and secure stores, and the cleaner that
 * removes a user's entries from both. AnyStore hides whether a store is synchronous or awaited, so
 * the reading and prefix tests run the same steps on three kinds of store, one row each. The
 * writing and cleaning tests use the in-memory stores directly, because they look at the stored
 * text and switch failures on.
 */
#include "core/storage/json_entries_test.h"

#include <QTemporaryDir>
#include <QTest>

#include "core/storage/encrypted_file_store.h"
#include "core/storage/in_memory_key_provider.h"
#include "core/storage/in_memory_preferences_store.h"
#include "core/storage/in_memory_secure_store.h"
#include "core/storage/json_entries.h"
#include "core/storage/user_data_cleaner.h"
#include "core/time/clock.h"
#include "support/test_support.h"

using namespace qv;
using jsonEntry::Shape;

namespace {

// One store of each kind behind the same questions: "preferences", "encrypted
// file" (the real store on disk) or "secure memory".
class AnyStore {
 public:
  // For "preferences" secure_ stays null, and the other methods take that as the sign to use
  // preferences_.
  explicit AnyStore(const QString& kind) : kind_(kind) {
    if (kind == "encrypted file") {
      secure_ =
          std::make_shared<EncryptedFileStore>(dir_.filePath("store.bin"), std::make_shared<InMemoryKeyProvider>());
    } else if (kind == "secure memory") {
      secure_ = std::make_shared<InMemorySecureStore>();
    }
  }
  void setText(const QString& key, const QString& text) {
    if (secure_) {
      test::await(secure_->write(key, text));
    } else {
      preferences_.setString(key, text);
    }
  }
  std::optional<Json> read(const QString& key, Shape shape) {
    return secure_ ? test::await(jsonEntry::read(secure_, key, shape)) : jsonEntry::read(preferences_, key, shape);
  }
  // Returns the number of entries removed.
  int removePrefix(const QString& prefix) {
    return secure_ ? test::await(jsonEntry::removePrefix(secure_, prefix))
                   : jsonEntry::removePrefix(preferences_, prefix);
  }
  QStringList keys() {
    QStringList all = secure_ ? test::await(secure_->readAll()).keys() : preferences_.keys();
    // Sorted so that comparisons do not depend on the order in which a store lists its keys.
    all.sort();
    return all;
  }

 private:
  QString kind_;
  QTemporaryDir dir_;
  InMemoryPreferencesStore preferences_;
  std::shared_ptr<SecureStore> secure_;
};

void addStoreRows() {
  QTest::addColumn<QString>("store");
  for (const char* kind : {"preferences", "encrypted file", "secure memory"}) QTest::newRow(kind) << kind;
}

}  // namespace

void JsonEntriesTest::readsTheKindAsked_data() {
  addStoreRows();
}

void JsonEntriesTest::readsTheKindAsked() {
  QFETCH(QString, store);
  AnyStore s(store);
  s.setText("list", R"([{"id":1}])");
  s.setText("object", R"({"items":[]})");
  s.setText("broken", "{not json");
  QCOMPARE(s.read("list", Shape::array)->dump(), R"([{"id":1}])");
  QCOMPARE(s.read("object", Shape::object)->dump(), R"({"items":[]})");
  // A missing key is an ordinary empty result; only text of the wrong kind throws.
  QVERIFY(!s.read("missing", Shape::object).has_value());
  // Caught by hand rather than with the macro, because the message must also name the offending
  // key.
  try {
    s.read("list", Shape::object);
    QFAIL("a list was read as an object");
  } catch (const json::TypeError& e) {
    QVERIFY2(QString::fromUtf8(e.what()).contains("\"list\""), e.what());
  }
  QVERIFY_THROWS_EXCEPTION(json::TypeError, s.read("object", Shape::array));
  // Text that does not parse gives the same error type as a wrong shape and is not treated as
  // missing.
  QVERIFY_THROWS_EXCEPTION(json::TypeError, s.read("broken", Shape::object));
}

void JsonEntriesTest::prefixRemovalKeepsOtherKeys_data() {
  addStoreRows();
}

void JsonEntriesTest::prefixRemovalKeepsOtherKeys() {
  QFETCH(QString, store);
  AnyStore s(store);
  // "walletx" is the near miss: it starts with "wallet" but lacks the underscore, so removing
  // "wallet_" must leave it.
  for (const char* key : {"wallet_a", "wallet_b", "walletx", "access_token", "session_id"}) s.setText(key, "{}");
  QCOMPARE(s.removePrefix("wallet_"), 2);
  QCOMPARE(s.keys(), QStringList({"access_token", "session_id", "walletx"}));
  QCOMPARE(s.removePrefix("wallet_"), 0);
}

void JsonEntriesTest::writesCompactTextAndStamps() {
  InMemoryPreferencesStore preferences;
  // Starts the clock at 1500 milliseconds, the value expected in the stamp.
  ManualClock clock(1'500);
  Json value = Json::object();
  // Added before "a" and as a real number, to show that keys are not sorted and 3.0 is not
  // shortened to 3.
  value["z"] = 3.0;
  value["a"] = Json::array({1, "x"});
  jsonEntry::write(preferences, "p2p_offers_1", value);
  jsonEntry::writeStamp(preferences, "p2p_timestamp_p2p_offers_1", clock);
  // Insertion order and the real 3.0 survive; the stamp is whole milliseconds.
  QCOMPARE(preferences.getString("p2p_offers_1"), QStringLiteral(R"({"z":3.0,"a":[1,"x"]})"));
  QCOMPARE(preferences.getInt("p2p_timestamp_p2p_offers_1"), std::optional<qint64>(1'500));
  // A write refused by the preferences store must surface as an exception, not pass silently.
  preferences.failWrites = true;
  QVERIFY_THROWS_EXCEPTION(std::runtime_error, jsonEntry::write(preferences, "p2p_offers_1", value));

  auto secure = std::make_shared<InMemorySecureStore>();
  test::await(jsonEntry::write(secure, "cached_wallets", value));
  // This form takes the milliseconds directly instead of a clock. A secure store holds only text,
  // so the stamp is kept as decimal digits.
  test::await(jsonEntry::writeStamp(secure, "wallets_cache_timestamp", 1'714'555'800'123));
  QCOMPARE(secure->values().value("cached_wallets"), QStringLiteral(R"({"z":3.0,"a":[1,"x"]})"));
  QCOMPARE(secure->values().value("wallets_cache_timestamp"), QStringLiteral("1714555800123"));
}

void JsonEntriesTest::cleanerRemovesNamedEntriesAndRunsActions() {
  auto preferences = std::make_shared<InMemoryPreferencesStore>();
  auto secure = std::make_shared<InMemorySecureStore>();
  // "theme_mode" is registered nowhere below and must survive, as must "walletx" and
  // "access_token" in the secure store.
  for (const char* key : {"ECOMMERCE_CART", "ecommerce_wishlist", "p2p_offers_1", "p2p_offers_2", "theme_mode"})
    preferences->setString(key, "x");
  for (const char* key : {"cached_wallets", "wallet_a", "walletx", "access_token"}) secure->values().insert(key, "x");
  UserDataCleaner cleaner(preferences, secure);
  cleaner.addPreferenceKey("ECOMMERCE_CART");
  cleaner.addPreferenceKey("ecommerce_wishlist");
  cleaner.addPreferencePrefix("p2p_offers_");
  cleaner.addSecureKey("cached_wallets");
  cleaner.addSecurePrefix("wallet_");
  // Absent from the store on purpose: a key with nothing to remove does not count as a failure, so
  // run still returns 0.
  cleaner.addPreferenceKey("never_written");
  QStringList ran;
  cleaner.addResetAction([&ran] { ran << "cart"; });
  cleaner.addResetAction([&ran] { ran << "wishlist"; });

  QCOMPARE(test::await(cleaner.run()), 0);
  QCOMPARE(preferences->keys(), QStringList({"theme_mode"}));
  QStringList secureKeys = secure->values().keys();
  secureKeys.sort();
  QCOMPARE(secureKeys, QStringList({"access_token", "walletx"}));
  // Reset actions run in the order in which they were added.
  QCOMPARE(ran, QStringList({"cart", "wishlist"}));
}

void JsonEntriesTest::cleanerGoesOnPastFailures() {
  auto preferences = std::make_shared<InMemoryPreferencesStore>();
  auto secure = std::make_shared<InMemorySecureStore>();
  preferences->setString("trades_list", "{}");
  // Makes the secure store's operations fail, so both the key and the prefix registered below go
  // wrong.
  secure->failing = true;
  UserDataCleaner cleaner(preferences, secure);
  cleaner.addSecureKey("cached_wallets");
  cleaner.addSecurePrefix("wallet_");
  bool reset = false;
  // Throws ahead of the other action, to show that one failing action does not stop the next.
  cleaner.addResetAction([] { throw std::runtime_error("reset failed"); });
  cleaner.addResetAction([&reset] { reset = true; });
  cleaner.addPreferenceKey("trades_list");
  // run returns the number of failed steps: the secure key, the secure prefix and the throwing
  // action make 3. The second action and the preference key still go through.
  QCOMPARE(test::await(cleaner.run()), 3);
  QVERIFY(reset);
  QVERIFY(!preferences->containsKey("trades_list"));
}
