/*
 * Fixes how a profile model reads JSON, what it refuses, and what it writes back. Two levels of
 * strictness run through the tests: a wrong basic field throws and rejects the whole record, while
 * a malformed optional part becomes null and the rest survives. The data-driven tests change one
 * key of the shared fixture through a helper and read the result. Others check fallback dates with
 * a manual clock, the order of written keys, and the conversion from a plain entity.
 */
#include "features/profile/profile_model_test.h"

#include <QTest>

#include "core/time/clock.h"
#include "features/profile/data/models/profile_model.h"
#include "features/profile/profile_fixtures.h"

using namespace qv;

namespace {

// Returns the fixture with one key changed. Empty text removes the key, whereas the text "null"
// keeps it with a null value, and the reader may treat the two differently. Other text is parsed
// as JSON, so a string value needs its own quotes inside the argument.
Json with(const char* key, const QString& jsonText) {
  Json j = fixtures::profileJson();
  if (jsonText.isEmpty())
    j.erase(key);
  else
    j[key] = json::parse(jsonText.toStdString());
  return j;
}

}  // namespace

void ProfileModelTest::readsFullRecord() {
  const ProfileModel p = ProfileModel::fromJson(fixtures::profileJson());
  QCOMPARE(p.role, QStringLiteral("Super Admin"));
  QCOMPARE(p.roleId, 3);
  QVERIFY(p.profile && p.profile->location && p.profile->social);
  QCOMPARE(p.profile->location->city, std::optional<QString>(QStringLiteral("London")));
  QCOMPARE(p.profile->social->github, std::optional<QString>(QStringLiteral("ada")));
  // The fixture has no telegram entry, so the field must stay unset and not become empty text.
  QVERIFY(!p.profile->social->telegram);
  // The order is email, SMS, push. Push is null in the fixture and is read as unset, not as false.
  QCOMPARE(p.notificationSettings, std::optional(NotificationSettingsEntity{true, false, std::nullopt}));
  // This value holds just the type and the flag. The recovery codes are reached through the
  // separate twoFactorRecord, as on the next line.
  QCOMPARE(p.twoFactor, std::optional(TwoFactorEntity{QStringLiteral("APP"), true}));
  QCOMPARE(p.twoFactorRecord->recoveryCodes, std::optional(QStringList{"r1", "r2"}));
  QCOMPARE(p.kycLevel, std::optional<int>(2));
  QCOMPARE(p.featureAccess, std::optional(QStringList{"forex", "p2p"}));
  QCOMPARE(p.author->status, AuthorStatus::approved);
  QCOMPARE(p.phoneVerified, std::optional<bool>(false));
}

// Role and id can arrive in several shapes. The name "User" gives way to the name belonging to the
// id, 3 for "Super Admin" and 2 for "Admin", while another name such as "Trader" is kept whatever
// the id. Without a usable id the result is 1.
void ProfileModelTest::roles_data() {
  QTest::addColumn<QString>("role");    // JSON text; empty leaves the key out
  QTest::addColumn<QString>("roleId");  // JSON text; empty leaves the key out
  QTest::addColumn<QString>("name");
  QTest::addColumn<int>("id");
  QTest::newRow("missing") << ""
                           << ""
                           << "User" << 1;
  QTest::newRow("object id 3 named User") << R"({"id":3,"name":"User"})"
                                          << ""
                                          << "Super Admin" << 3;
  QTest::newRow("object id 2 other name") << R"({"id":2,"name":"Trader"})"
                                          << ""
                                          << "Trader" << 2;
  QTest::newRow("object with null permissions") << R"({"id":5,"name":"Ops","permissions":null})"
                                                << ""
                                                << "Ops" << 5;
  // A bare integer is taken as the id, and the name is derived from it.
  QTest::newRow("bare integer 2") << "2"
                                  << ""
                                  << "Admin" << 2;
  QTest::newRow("text name") << "\"Trader\""
                             << ""
                             << "Trader" << 1;
  QTest::newRow("text name with roleId") << "\"Trader\""
                                         << "3"
                                         << "Trader" << 3;
  // An id written as text is accepted if it is a number: "2" becomes 2, which then turns "User"
  // into "Admin".
  QTest::newRow("text User with roleId text") << "\"User\""
                                              << "\"2\""
                                              << "Admin" << 2;
  QTest::newRow("roleId not a number") << "\"User\""
                                       << "\"two\""
                                       << "User" << 1;
  // A real number is not accepted as an id, even when it is whole. 3.0 falls back to 1, so the
  // name stays "User" and does not become "Super Admin".
  QTest::newRow("roleId real") << "\"User\""
                               << "3.0"
                               << "User" << 1;
  QTest::newRow("real role") << "2.0"
                             << ""
                             << "User" << 1;
  QTest::newRow("list role") << "[1]"
                             << ""
                             << "User" << 1;
}

void ProfileModelTest::roles() {
  QFETCH(QString, role);
  QFETCH(QString, roleId);
  QFETCH(QString, name);
  QFETCH(int, id);
  Json j = with("role", role);
  // The fixture has no roleId, so leaving this step out is enough to test a missing one.
  if (!roleId.isEmpty()) j["roleId"] = json::parse(roleId.toStdString());
  const ProfileModel p = ProfileModel::fromJson(j);
  QCOMPARE(p.role, name);
  QCOMPARE(p.roleId, id);
}

// These rows must reject the whole record. Being optional does not excuse a wrong type: phone may
// be missing, as defaults() shows, but a numeric phone still throws.
void ProfileModelTest::failsWholeRecord_data() {
  QTest::addColumn<QString>("key");
  QTest::addColumn<QString>("value");
  QTest::newRow("no id") << "id"
                         << "";
  QTest::newRow("numeric email") << "email"
                                 << "1";
  QTest::newRow("null firstName") << "firstName"
                                  << "null";
  QTest::newRow("numeric phone") << "phone"
                                 << "5550100";
  QTest::newRow("avatar object") << "avatar"
                                 << "{}";
  QTest::newRow("flag as text") << "emailVerified"
                                << "\"yes\"";
  QTest::newRow("numeric status") << "status"
                                  << "1";
  QTest::newRow("phoneVerified as number") << "phoneVerified"
                                           << "1";
  // The role may be absent altogether, but one given as an object has to be complete, down to the
  // types inside its permissions.
  QTest::newRow("role object without id") << "role"
                                          << R"({"name":"User"})";
  QTest::newRow("role object with null name") << "role"
                                              << R"({"id":1,"name":null})";
  QTest::newRow("role with bad permission") << "role"
                                            << R"({"id":1,"name":"U","permissions":[{"id":"1","name":"x"}]})";
  QTest::newRow("role with permission text") << "role"
                                             << R"({"id":1,"name":"U","permissions":["x"]})";
}

void ProfileModelTest::failsWholeRecord() {
  QFETCH(QString, key);
  QFETCH(QString, value);
  // The temporary byte array lives until the end of the full expression, so the key pointer is
  // still valid while with() uses it. An exception of an unrelated type would fail the test too.
  QVERIFY_THROWS_EXCEPTION(json::TypeError, ProfileModel::fromJson(with(key.toLatin1().constData(), value)));
}

// Here a bad value costs only its own key. The third column is what the writer produces for that
// key after reading, so "null" means the part was dropped.
void ProfileModelTest::dropsMalformedParts_data() {
  QTest::addColumn<QString>("key");
  QTest::addColumn<QString>("value");
  QTest::addColumn<QString>("written");  // what the writer emits for the key afterwards
  // Settings that arrive as text containing JSON are decoded and used. The missing push flag is
  // then written out as null.
  QTest::newRow("settings as text") << "settings"
                                    << R"("{\"email\":false,\"sms\":true}")"
                                    << R"({"email":false,"sms":true,"push":null})";
  QTest::newRow("settings as list") << "settings"
                                    << "[true]"
                                    << "null";
  // One wrong flag drops the entire settings object, not just that flag.
  QTest::newRow("settings with text flag") << "settings"
                                           << R"({"email":"yes"})"
                                           << "null";
  QTest::newRow("settings text not json") << "settings"
                                          << R"("{email")"
                                          << "null";
  QTest::newRow("profile as text") << "profile"
                                   << R"("{\"bio\":\"b\"}")"
                                   << R"({"bio":"b","location":null,"social":null})";
  // The error sits deep inside the location, yet the whole profile part goes with it, including
  // the valid bio.
  QTest::newRow("profile with numeric city") << "profile"
                                             << R"({"bio":"b","location":{"city":5}})"
                                             << "null";
  QTest::newRow("twoFactor as text") << "twoFactor"
                                     << "\"APP\""
                                     << "null";
  QTest::newRow("twoFactor with numeric code") << "twoFactor"
                                               << R"({"type":"APP","recoveryCodes":[1]})"
                                               << "null";
  QTest::newRow("author without status") << "author"
                                         << R"({"id":"a1"})"
                                         << "null";
  QTest::newRow("featureAccess as text") << "featureAccess"
                                         << R"("[\"forex\"]")"
                                         << R"(["forex"])";
  // A list is taken whole or not at all: one number among the names discards "forex" as well.
  QTest::newRow("featureAccess with number") << "featureAccess"
                                             << R"(["forex",1])"
                                             << "null";
  QTest::newRow("featureAccess as object") << "featureAccess"
                                           << "{}"
                                           << "null";
  // Numeric text is accepted as a level, so "3" is read as 3 and written back as a number. Other
  // text and flags give null.
  QTest::newRow("kycLevel as text") << "kycLevel"
                                    << "\"3\""
                                    << "3";
  QTest::newRow("kycLevel other text") << "kycLevel"
                                       << "\"gold\""
                                       << "null";
  QTest::newRow("kycLevel flag") << "kycLevel"
                                 << "true"
                                 << "null";
  QTest::newRow("emailVerifiedAt number") << "emailVerifiedAt"
                                          << "1700000000"
                                          << "null";
  QTest::newRow("emailVerifiedAt garbage") << "emailVerifiedAt"
                                           << "\"soon\""
                                           << "null";
}

void ProfileModelTest::dropsMalformedParts() {
  QFETCH(QString, key);
  QFETCH(QString, value);
  QFETCH(QString, written);
  const ProfileModel p = ProfileModel::fromJson(with(key.toLatin1().constData(), value));
  QCOMPARE(QString::fromStdString(p.toJson()[key.toStdString()].dump()), written);
  // An intact id shows that the record as a whole survived the bad part.
  QCOMPARE(p.id, QStringLiteral("u1"));
}

// Covers both ways a value can be missing: the listed keys are removed, while avatar is present
// but null. Status and role fall back to "ACTIVE" and "User", the email flag to false, and the
// others stay unset.
void ProfileModelTest::defaults() {
  Json j = fixtures::profileJson();
  for (auto key : {"status", "emailVerified", "phone", "role", "profile", "kycLevel", "author"}) j.erase(key);
  j["avatar"] = nullptr;
  const ProfileModel p = ProfileModel::fromJson(j);
  QCOMPARE(p.status, QStringLiteral("ACTIVE"));
  QCOMPARE(p.emailVerified, false);
  QVERIFY(!p.phone && !p.avatar && !p.profile && !p.kycLevel && !p.author);
  QCOMPARE(p.role, QStringLiteral("User"));
}

// The two dates do not fall back independently. A missing or invalid createdAt sets both to the
// current time, even when updatedAt is valid, while a bad updatedAt leaves createdAt alone.
void ProfileModelTest::dates() {
  // The manual clock stands still unless moved, so the time read here equals the one used as the
  // fallback later.
  ManualClock clock;
  const QDateTime now = clock.now();
  const QDateTime created = QDateTime::fromString("2024-01-02T03:04:05.006Z", Qt::ISODateWithMs);
  struct Case {
    const char* createdAt;
    const char* updatedAt;
    QDateTime wantCreated, wantUpdated;
  };
  const Case cases[] = {
      {nullptr, "2024-02-03T04:05:06Z", now, now},            // missing createdAt: both now
      {"not a time", "2024-02-03T04:05:06Z", now, now},       // invalid createdAt: both now
      {"2024-01-02T03:04:05.006Z", "garbage", created, now},  // only updatedAt falls back
      {"2024-01-02T03:04:05.006Z", nullptr, created, now},
  };
  for (const Case& c : cases) {
    Json j = fixtures::profileJson();
    j.erase("createdAt");
    j.erase("updatedAt");
    // A null pointer in a case means the key is left out completely, not sent as null.
    if (c.createdAt) j["createdAt"] = c.createdAt;
    if (c.updatedAt) j["updatedAt"] = c.updatedAt;
    const ProfileModel p = ProfileModel::fromJson(j, clock);
    QCOMPARE(p.createdAt, c.wantCreated);
    QCOMPARE(p.updatedAt, c.wantUpdated);
  }
  // A numeric createdAt is not interpreted as a timestamp; it counts as invalid and gives the
  // current time.
  Json numeric = fixtures::profileJson();
  numeric["createdAt"] = 1700000000;
  QCOMPARE(ProfileModel::fromJson(numeric, clock).createdAt, now);
}

// The key list is compared in sequence, so a new field must be added here at the position where
// the writer puts it.
void ProfileModelTest::writesKeysInOrderAndReadsBackEqual() {
  const ProfileModel p = ProfileModel::fromJson(fixtures::profileJson());
  const Json written = p.toJson();
  QStringList keys;
  for (auto it = written.begin(); it != written.end(); ++it) keys << QString::fromStdString(it.key());
  QCOMPARE(keys, QStringList({"id",        "email",         "firstName",     "lastName", "phone",
                              "avatar",    "emailVerified", "status",        "role",     "emailVerifiedAt",
                              "createdAt", "updatedAt",     "profile",       "settings", "twoFactor",
                              "roleId",    "phoneVerified", "featureAccess", "kycLevel", "author"}));
  // The role is written as plain text with roleId as a separate key, although the fixture holds an
  // object. Reading it back therefore goes through the text form of the role.
  QVERIFY(written["role"] == "Super Admin");
  // Going through text and a fresh parse proves that the written form itself is enough to restore
  // an equal model.
  QCOMPARE(ProfileModel::fromJson(json::parse(written.dump())), p);

  // A sparse record survives too.
  Json sparse = Json{{"id", "u2"},
                     {"email", "e"},
                     {"firstName", "f"},
                     {"lastName", "l"},
                     {"role", "Trader"},
                     {"roleId", 7},
                     {"createdAt", "2024-01-02T03:04:05Z"},
                     {"updatedAt", "2024-01-02T03:04:05Z"}};
  // Fields that are not set have to stay unset through writing and reading, and the pair "Trader"
  // and 7 has to come back unchanged.
  const ProfileModel s = ProfileModel::fromJson(sparse);
  QCOMPARE(ProfileModel::fromJson(s.toJson()), s);
}

// Copying the model into a plain entity loses its model-only fields, and the conversion back does
// not invent them: roleId becomes 1 where the fixture had 3. The role name is kept as it was.
void ProfileModelTest::convertsPlainEntity() {
  const ProfileModel full = ProfileModel::fromJson(fixtures::profileJson());
  const ProfileEntity entity = full;
  const ProfileModel converted = ProfileModel::fromEntity(entity);
  QCOMPARE(converted.roleId, 1);
  QVERIFY(!converted.kycLevel && !converted.author && !converted.phoneVerified && !converted.featureAccess);
  QCOMPARE(converted.twoFactor, entity.twoFactor);
  // The two-factor record itself exists after the conversion and is needed for this access, but
  // the secret and the recovery codes in it are unset.
  QVERIFY(!converted.twoFactorRecord->secret && !converted.twoFactorRecord->recoveryCodes);
  QCOMPARE(converted.profile, entity.profile);
  const Json written = converted.toJson();
  // Unset parts are written as null.
  QVERIFY(written["kycLevel"].is_null() && written["author"].is_null());
  QVERIFY(written["role"] == "Super Admin");
}
