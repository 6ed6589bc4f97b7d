/*
 * Tests the simulated user store: registration, sign-in, session tokens, two-factor setup and
 * profile updates. Each test starts with an empty SimulatedUsers on a ManualClock, adds a user,
 * and passes the returned id to the later calls. Sign-in gives a session whose access token leads
 * back to that id until the session is signed out or its lifetime has passed.
 */
#include "tools/sim_backend/simulated_users_test.h"

#include <QTest>

#include "simulated_users.h"

using namespace qv;
using namespace qv::backend;

void SimulatedUsersTest::signInAndSessions() {
  ManualClock clock;
  SimulatedUsers users(clock);
  // Registered with capitals and a trailing space, then found below under other spellings: the
  // address is trimmed and compared without case.
  const auto id = users.addUser("Demo@Example.com ", "correct horse", "Demo", "Trader");
  QVERIFY(id);
  QVERIFY(!users.signIn("demo@example.com", "wrong horse"));
  QVERIFY(!users.signIn("other@example.com", "correct horse"));
  const auto session = users.signIn(" DEMO@example.com", "correct horse");
  QVERIFY(session);
  QCOMPARE(users.userForToken(session->accessToken), id);
  // The token is accepted in two places: after "Bearer " in the first header value, or bare in the
  // second.
  QCOMPARE(SimulatedUsers::tokenFromHeaders("Bearer " + session->accessToken.toLatin1(), {}), session->accessToken);
  QCOMPARE(SimulatedUsers::tokenFromHeaders({}, session->accessToken.toLatin1()), session->accessToken);
  // An empty token must not match any session, just like an invented one.
  QVERIFY(!users.userForToken(QString()));
  QVERIFY(!users.userForToken(QStringLiteral("forged")));

  // Signing out ends that session only; sessions also run out.
  const auto other = users.signIn("demo@example.com", "correct horse");
  users.signOut(session->accessToken);
  QVERIFY(!users.userForToken(session->accessToken));
  QCOMPARE(users.userForToken(other->accessToken), id);
  // The clock has not moved since sign-in, so this lands exactly on the lifetime, and the session
  // must already be over at that moment.
  clock.advance(SimulatedUsers::kSessionLifetimeMs);
  QVERIFY(!users.userForToken(other->accessToken));

  QCOMPARE(SimulatedUsers::generatePassword().size(), 16);
  QVERIFY(SimulatedUsers::generatePassword() != SimulatedUsers::generatePassword());
}

void SimulatedUsersTest::registrationRules() {
  ManualClock clock;
  SimulatedUsers users(clock);
  QVERIFY(users.addUser("a@example.com", "12345678", "Ann", "Lee"));
  QVERIFY(!users.addUser("A@EXAMPLE.COM", "12345678", "Ann", "Lee"));  // taken
  // Five characters are too few for a password, while the eight of "12345678" are accepted above.
  // The address is unused, so it cannot be the cause of the refusal.
  QVERIFY(!users.addUser("b@example.com", "short", "Bo", "Lee"));
  QVERIFY(!users.addUser("no-at-sign", "12345678", "Bo", "Lee"));
  QVERIFY(!users.addUser("c@example.com", "12345678", " ", "Lee"));
  const auto id = users.addUser("d@example.com", "12345678", "Dee", "Lee");
  // The update takes the fields that may change and ignores the email without rejecting the rest.
  users.updateProfile(*id, Json{{"firstName", "Dana"}, {"phone", "+100"}, {"email", "x@example.com"}});
  const Json profile = users.profile(*id);
  QCOMPARE(profile["firstName"].dump(), Json("Dana").dump());
  QCOMPARE(profile["phone"].dump(), Json("+100").dump());
  QCOMPARE(profile["email"].dump(), Json("d@example.com").dump());  // not editable
  QCOMPARE(profile["emailVerified"].dump(), Json(true).dump());
}

// The access token has three parts split by dots, as in a JWT; the middle one is base64url JSON,
// so the ordinary base64 alphabet would not do for decoding it.
void SimulatedUsersTest::tokenCarriesTheUserId() {
  ManualClock clock;
  SimulatedUsers users(clock);
  const auto id = users.addUser("a@example.com", "12345678", "Ann", "Lee");
  const auto session = users.startSession(*id);
  const QStringList parts = session->accessToken.split(u'.');
  QCOMPARE(parts.size(), 3);
  const Json payload = json::parse(QByteArray::fromBase64(parts[1].toLatin1(), QByteArray::Base64UrlEncoding));
  QCOMPARE(payload["sub"]["id"].dump(), Json(json::toStd(*id)).dump());
  // The token counts in seconds and the constant in milliseconds, hence the division by 1000.
  QCOMPARE(payload["exp"].get<qint64>() - payload["iat"].get<qint64>(), SimulatedUsers::kSessionLifetimeMs / 1000);
  QVERIFY(!session->sessionId.isEmpty() && !session->csrfToken.isEmpty());
}

void SimulatedUsersTest::twoFactorNeedsTheLatestSecret() {
  ManualClock clock;
  SimulatedUsers users(clock);
  const QString id = *users.addUser("a@example.com", "12345678", "Ann", "Lee");
  QVERIFY(users.profile(id)["twoFactor"] == (Json{{"type", nullptr}, {"enabled", false}}));
  // With no secret issued, an empty one must not pass as equal to the one stored.
  QVERIFY(!users.enableTwoFactor(id, QString(), "APP"));  // nothing issued yet
  const QString first = users.issueTwoFactorSecret(id);
  const QString latest = users.issueTwoFactorSecret(id);
  QCOMPARE(latest.size(), 16);
  QVERIFY(first != latest);
  // Issuing again replaces the first secret. This failed attempt leaves the latest one usable, as
  // the next line shows.
  QVERIFY(!users.enableTwoFactor(id, first, "APP"));
  QVERIFY(users.enableTwoFactor(id, latest, "SMS"));
  QVERIFY(users.profile(id)["twoFactor"] == (Json{{"type", "SMS"}, {"enabled", true}}));
  QVERIFY(!users.enableTwoFactor(id, latest, "APP"));  // used up
  users.disableTwoFactor(id);
  QVERIFY(users.profile(id)["twoFactor"]["enabled"] == false);
  // The secret never shows in the profile.
  QVERIFY(!QString::fromStdString(users.profile(id).dump()).contains(latest));
}

void SimulatedUsersTest::profileUpdateKeepsTheSettings() {
  ManualClock clock;
  SimulatedUsers users(clock);
  const QString id = *users.addUser("a@example.com", "12345678", "Ann", "Lee");
  QVERIFY(users.profile(id)["settings"] == (Json{{"email", true}, {"sms", false}, {"push", true}}));
  // "yes" is not a boolean, so push keeps its old value of true while email and sms from the same
  // update are applied.
  users.updateProfile(id, Json{{"settings", {{"email", false}, {"sms", true}, {"push", "yes"}}}});
  QVERIFY(users.profile(id)["settings"] == (Json{{"email", false}, {"sms", true}, {"push", true}}));
  users.updateProfile(id, Json{{"firstName", "Anna"}});  // other updates leave them
  QVERIFY(users.profile(id)["settings"] == (Json{{"email", false}, {"sms", true}, {"push", true}}));
}
