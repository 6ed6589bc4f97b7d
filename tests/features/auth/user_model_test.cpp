/*
 * Checks how user records, author records and token claims are read from JSON. The record tests
 * start from one shared fixture and either read it whole, write it back, or break a single key and
 * expect a refusal. The table-driven tests pair a _data slot, which adds rows, with a slot that
 * fetches one row per run. Claims are compared as JSON text, so a wrong type fails as well as a
 * wrong value.
 */
#include "features/auth/user_model_test.h"

#include <QTest>

#include "features/auth/auth_fixtures.h"
#include "features/auth/data/models/token_claims.h"
#include "features/auth/data/models/user_model.h"

using namespace qv;

void UserModelTest::readsFullRecord() {
  const UserModel user = UserModel::fromJson(fixtures::userJson());
  QCOMPARE(user.id, QStringLiteral("u1"));
  QCOMPARE(user.phone, std::optional<QString>(QStringLiteral("+15550100")));
  QVERIFY(!user.avatar);
  QVERIFY(user.emailVerified);
  // The role of a record is text, while TokenClaims below keeps the JSON type it finds.
  QCOMPARE(user.role, std::optional<QString>(QStringLiteral("2")));
  // Parsed with milliseconds, so a reader that drops the .006 fails here.
  QCOMPARE(user.createdAt, QDateTime::fromString("2024-01-02T03:04:05.006Z", Qt::ISODateWithMs));
  QVERIFY(user.twoFactor);
  QCOMPARE(user.twoFactor->secret, std::optional<QString>(QStringLiteral("S3CRET")));
  QVERIFY(user.author);
  QCOMPARE(user.author->status, AuthorStatus::approved);
  QCOMPARE(user.author->postCount, 4);
}

// Two round trips are covered: the full record through JSON text, and a record without its
// optional parts through the Json value directly.
void UserModelTest::writesKeysInOrderAndReadsBackEqual() {
  const UserModel user = UserModel::fromJson(fixtures::userJson());
  const Json written = user.toJson();
  QStringList keys;
  // Collects the keys in iteration order, which is not alphabetical here; the test therefore needs
  // a Json type that keeps insertion order.
  for (auto it = written.begin(); it != written.end(); ++it) keys << QString::fromStdString(it.key());
  QCOMPARE(keys, QStringList({"id", "firstName", "lastName", "email", "phone", "avatar", "emailVerified", "status",
                              "role", "emailVerifiedAt", "createdAt", "updatedAt", "twoFactor", "author"}));
  // An unset time is written as an explicit null, and the key stays in the output.
  QVERIFY(written["emailVerifiedAt"].is_null());
  QCOMPARE(UserModel::fromJson(json::parse(written.dump())), user);

  // Clears the optional parts one by one; authorRecord is a field of its own, so resetting author
  // does not clear it.
  UserModel bare = user;
  bare.twoFactor.reset();
  bare.author.reset();
  bare.authorRecord.reset();
  // The last three digits are milliseconds (123), so writing whole seconds would break the
  // equality below.
  bare.emailVerifiedAt = QDateTime::fromMSecsSinceEpoch(1'700'000'000'123);
  QCOMPARE(UserModel::fromJson(bare.toJson()), bare);
}

// Each row names one key of the full record and what to put there. Since the rest of the record
// stays valid, the refusal can come from that key alone.
void UserModelTest::refusesBrokenRecords_data() {
  QTest::addColumn<QString>("key");
  QTest::addColumn<QString>("value");  // JSON text; empty removes the key
  QTest::newRow("no id") << "id"
                         << "";
  // No conversion between types is made: the number 7 is not accepted as a text id, nor "true" as
  // a flag further down.
  QTest::newRow("numeric id") << "id"
                              << "7";
  QTest::newRow("no createdAt") << "createdAt"
                                << "";
  QTest::newRow("bad createdAt") << "createdAt"
                                 << "\"yesterday\"";
  // This field may be null, as the round trip above shows, but a text that is not a date is still
  // refused.
  QTest::newRow("bad emailVerifiedAt") << "emailVerifiedAt"
                                       << "\"soon\"";
  QTest::newRow("flag as text") << "emailVerified"
                                << "\"true\"";
  QTest::newRow("null status") << "status"
                               << "null";
  QTest::newRow("numeric phone") << "phone"
                                 << "5550100";
  // Nested objects are checked too: one incomplete twoFactor or author object makes the whole user
  // fail.
  QTest::newRow("two-factor without enabled") << "twoFactor"
                                              << R"({"id":"t","userId":"u1","type":"EMAIL"})";
  QTest::newRow("two-factor as text") << "twoFactor"
                                      << "\"on\"";
  QTest::newRow("author without status") << "author"
                                         << R"({"id":"a1"})";
}

void UserModelTest::refusesBrokenRecords() {
  QFETCH(QString, key);
  QFETCH(QString, value);
  Json j = fixtures::userJson();
  // The two branches cover different faults: a key that is absent, and a key that is present with
  // a value of the wrong kind.
  if (value.isEmpty())
    j.erase(key.toStdString());
  else
    j[key.toStdString()] = json::parse(value.toStdString());
  // The exception type matters: a different exception, or none, fails the row.
  QVERIFY_THROWS_EXCEPTION(json::TypeError, UserModel::fromJson(j));
}

void UserModelTest::authorStanding_data() {
  QTest::addColumn<QString>("status");
  QTest::addColumn<int>("standing");
  // Letter case does not count in a status, and a word that is not recognised falls back to
  // pending instead of throwing.
  QTest::newRow("upper") << "APPROVED" << int(AuthorStatus::approved);
  QTest::newRow("mixed") << "Approved" << int(AuthorStatus::approved);
  QTest::newRow("rejected") << "rejected" << int(AuthorStatus::rejected);
  QTest::newRow("unknown") << "BANNED" << int(AuthorStatus::pending);
}

void UserModelTest::authorStanding() {
  QFETCH(QString, status);
  QFETCH(int, standing);
  // A fractional count is cut, not rounded: 2.9 gives 2. A null count gives 0, as the last check
  // shows.
  const auto author = AuthorModel::fromJson(Json{{"id", "a1"}, {"status", status.toStdString()}, {"postCount", 2.9}});
  QCOMPARE(int(author.toEntity().status), standing);
  QCOMPARE(author.postCount, 2);
  QCOMPARE(AuthorModel::fromJson(Json{{"id", "a1"}, {"status", "x"}, {"postCount", nullptr}}).postCount, 0);
}

void TokenClaimsTest::claims_data() {
  QTest::addColumn<QString>("token");
  QTest::addColumn<QString>("id");    // JSON text of the id claim
  QTest::addColumn<QString>("role");  // JSON text of the role claim
  using fixtures::token;
  // When sub is an object, both id and role are taken from it. A missing role becomes the number
  // 0.
  QTest::newRow("sub object") << token(R"({"sub":{"id":"42","role":2}})") << "\"42\""
                              << "2";
  QTest::newRow("sub without role") << token(R"({"sub":{"id":"42"}})") << "\"42\""
                                    << "0";
  QTest::newRow("sub without id") << token(R"({"sub":{"role":"admin"}})") << "\"\""
                                  << "\"admin\"";
  QTest::newRow("userId only") << token(R"({"userId":"7"})") << "\"7\""
                               << "0";
  QTest::newRow("id fallback") << token(R"({"id":"9","role":1})") << "\"9\""
                               << "1";
  // A sub that is not an object is passed over, and the id comes from userId.
  QTest::newRow("sub as text") << token(R"({"sub":"s","userId":"7"})") << "\"7\""
                               << "0";
  // The id keeps its JSON type: the number 7 is expected as 7, without quotes.
  QTest::newRow("numeric id") << token(R"({"userId":7})") << "7"
                              << "0";
  QTest::newRow("no claims") << token(R"({})") << "\"\""
                             << "0";
  // Payloads of every padding remainder that can occur.
  QTest::newRow("remainder 2") << token(R"({"userId":"abc"})") << "\"abc\""
                               << "0";
  // Fourteen payload bytes encode to 19 characters without padding, and 19 mod 4 is 3. The row
  // above has 16 bytes and 22 characters (remainder 2), the row below 15 bytes and 20 characters
  // (remainder 0).
  QTest::newRow("remainder 3") << token(R"({"userId":"a"})") << "\"a\""
                               << "0";
  QTest::newRow("remainder 0") << token(R"({"userId":"ab"})") << "\"ab\""
                               << "0";
  // The extra A makes 21 characters, 4 * 5 + 1, a length no base64 text can have. Such a token
  // gives the id "unknown" and role 0 instead of an exception.
  QTest::newRow("length 4n+1") << token(R"({"userId":"ab"})").replace(".sig", "A.sig") << "\"unknown\""
                               << "0";
  QTest::newRow("two parts") << "a.b"
                             << "\"unknown\""
                             << "0";
  // A token must have exactly three parts, so a valid payload does not help when a fourth part
  // follows.
  QTest::newRow("four parts") << token(R"({"userId":"a"})") + ".x"
                              << "\"unknown\""
                              << "0";
  QTest::newRow("not json") << token("not json") << "\"unknown\""
                            << "0";
  // Valid JSON is not enough: the payload must be an object.
  QTest::newRow("json list") << token("[1,2]") << "\"unknown\""
                             << "0";
  // Four characters are a valid base64 length, so the characters themselves cause the refusal.
  QTest::newRow("bad base64") << "h.!!!!.s"
                              << "\"unknown\""
                              << "0";
}

void TokenClaimsTest::claims() {
  QFETCH(QString, token);
  QFETCH(QString, id);
  QFETCH(QString, role);
  const TokenClaims claims = TokenClaims::fromToken(token);
  QCOMPARE(QString::fromStdString(claims.id.dump()), id);
  QCOMPARE(QString::fromStdString(claims.role.dump()), role);
}
