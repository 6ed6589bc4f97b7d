/*
 * Tests ProfileService on the loopback backend that ProfileStack builds: a scripted reply goes
 * through the bloc into the service, and the tests read what the service publishes and what it
 * holds as the current profile. A reply has to be scripted before the event that fetches it, and a
 * listener sees just what is published after it was connected. Fetches are asynchronous, so the
 * tests wait for the recorder to go idle before they compare.
 */
#include "features/profile/profile_service_test.h"

#include <QTest>

#include "features/profile/profile_fixtures.h"
#include "features/profile/profile_stack.h"

using namespace qv;
using backend::Reply;
using test::kProfilePath;

namespace {

using Published = QList<std::optional<ProfileEntity>>;

// The lambda keeps a reference to `into` and the connection has no context object to end it, so
// the list has to stay alive for as long as the service may publish.
Published& listen(ProfileService& service, Published& into) {
  QObject::connect(&service, &ProfileService::profileStream,
                   [&into](const std::optional<ProfileEntity>& profile) { into.append(profile); });
  return into;
}

AuthorEntity author() {
  AuthorEntity a;
  a.id = QStringLiteral("a9");
  return a;
}

}  // namespace

// The rows add up as 30 for having a profile, 20 for a verified e-mail, 20 for a phone and 30 for
// two-factor, so e-mail and phone give 30 + 20 + 20 = 70. At 30 the text has already moved from
// Poor to Fair while the colour is still red.
void ProfileServiceTest::securityScore_data() {
  QTest::addColumn<bool>("hasProfile");
  QTest::addColumn<int>("twoFactor");  // -1 no record, 0 off, 1 on, 2 enabled none
  QTest::addColumn<bool>("emailVerified");
  QTest::addColumn<QString>("phone");  // "-" for none
  QTest::addColumn<int>("score");
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("color");
  QTest::addColumn<QString>("progress");
  QTest::newRow("no profile") << false << -1 << false << "-" << 0 << "Poor"
                              << "red"
                              << "#ef4444";
  QTest::newRow("nothing set") << true << -1 << false << "-" << 30 << "Fair"
                               << "red"
                               << "#ef4444";
  QTest::newRow("enabled none counts as off") << true << 2 << false << "-" << 30 << "Fair"
                                              << "red"
                                              << "#ef4444";
  QTest::newRow("e-mail only") << true << 0 << true << "-" << 50 << "Good"
                               << "amber"
                               << "#f59e0b";
  QTest::newRow("two-factor only") << true << 1 << false << "-" << 60 << "Good"
                                   << "amber"
                                   << "#f59e0b";
  QTest::newRow("e-mail and phone") << true << -1 << true << "+1555" << 70 << "Good"
                                    << "amber"
                                    << "#f59e0b";
  QTest::newRow("empty phone is no phone") << true << 1 << false << "" << 60 << "Good"
                                           << "amber"
                                           << "#f59e0b";
  QTest::newRow("blank phone is no phone") << true << 1 << true << "  " << 80 << "Excellent"
                                           << "green"
                                           << "#10b981";
  QTest::newRow("everything") << true << 1 << true << "+1555" << 100 << "Excellent"
                              << "green"
                              << "#10b981";
}

void ProfileServiceTest::securityScore() {
  QFETCH(bool, hasProfile);
  QFETCH(int, twoFactor);
  QFETCH(bool, emailVerified);
  QFETCH(QString, phone);
  test::ProfileStack p;
  if (hasProfile) {
    Json j = fixtures::profileJson();
    j["emailVerified"] = emailVerified;
    // "-" is sent as JSON null, whereas "" and "  " go out as strings, so the blank phones reach
    // the score as values that must not count.
    j["phone"] = phone == "-" ? Json() : Json(json::toStd(phone));
    if (twoFactor == -1)
      j.erase("twoFactor");
    else
      j["twoFactor"]["enabled"] = twoFactor == 2 ? Json() : Json(twoFactor == 1);
    p.backend.server.on("GET", kProfilePath, Reply::json(j));
    p.run(ProfileLoadRequested{});
    // Without a profile the score is 0 and would look like a scoring error; this check tells a
    // failed load apart from a wrong sum.
    QVERIFY(p.service->currentProfile());
  }
  QTEST(p.service->securityScore(), "score");
  QTEST(p.service->getSecurityScoreText(), "text");
  QTEST(p.service->getSecurityScoreColor(), "color");
  QTEST(p.service->getSecurityScoreProgressColor(), "progress");
}

void ProfileServiceTest::nothingBoundDoesNothing() {
  ProfileService service;
  Published published;
  listen(service, published);
  service.autoFetchProfile();
  service.refreshProfile();
  service.reset();
  service.clearCache();
  // With no bloc bound, the four calls together publish two empty profiles and nothing else.
  QCOMPARE(published, Published({std::nullopt, std::nullopt}));
  QCOMPARE(service.securityScore(), 0);
}

void ProfileServiceTest::initializedTwicePublishesTwice() {
  test::ProfileStack p;           // bound once, as at start-up
  // Binding the same bloc again adds to the first binding instead of replacing it, so one loaded
  // state comes out twice.
  p.service->initialize(p.bloc);  // and again, as the root view does
  p.backend.server.on("GET", kProfilePath, Reply::json(fixtures::profileJson()));
  Published published;
  listen(*p.service, published);
  p.service->autoFetchProfile();
  p.recorder->waitIdle();
  QCOMPARE(published.size(), 2);
  QCOMPARE(published.at(0), published.at(1));
  QCOMPARE(published.at(0)->id, QStringLiteral("u1"));
}

void ProfileServiceTest::onlyLoadedProfilesArePublished() {
  test::ProfileStack p;
  // The queued reply serves the first GET and the standing 500 the one after it: the load succeeds
  // and the refresh fails.
  p.backend.server.enqueue("GET", kProfilePath, Reply::json(fixtures::profileJson()));
  p.backend.server.on("GET", kProfilePath, Reply::json({}, 500));
  // run() also empties the recorder, so the list compared below starts with the refresh.
  p.run(ProfileLoadRequested{});
  Published published;
  listen(*p.service, published);
  p.service->refreshProfile();  // refreshing, loading, error: none of them publishes
  p.recorder->waitIdle();
  QCOMPARE(p.recorder->take(), QStringList({"Refreshing(u1)", "Loading", "Error(Internal server error)"}));
  QVERIFY(published.isEmpty());
  QCOMPARE(p.service->currentProfile()->id, QStringLiteral("u1"));
}

void ProfileServiceTest::authorJoinsALoadedProfile() {
  test::ProfileStack p;
  p.backend.server.on("GET", kProfilePath, Reply::json(fixtures::profileJson()));
  int lookups = 0;
  ManualClock& clock = p.backend.clock;
  // The lookup waits on the manual clock, so the author cannot arrive until the test advances it
  // by 1000 ms, well after the cached profile was published.
  p.service->initialize(p.bloc, [&lookups, &clock]() -> QCoro::Task<std::optional<AuthorEntity>> {
    ++lookups;
    co_await clock.delay(1000);
    co_return author();
  });
  p.run(ProfileLoadRequested{});
  Published published;
  listen(*p.service, published);
  p.service->autoFetchProfile();  // the cache answers, then the author joins it
  p.recorder->waitIdle();
  clock.advance(1000);
  QCOMPARE(lookups, 1);
  QCOMPARE(published.size(), 3);  // the cached profile through both listeners, then the copy with its author
  QCOMPARE(published.last()->author, std::optional(author()));
  QCOMPARE(p.service->currentProfile()->author, std::optional(author()));
  // The state holder keeps the profile as loaded.
  QCOMPARE(std::get<ProfileLoaded>(p.bloc->state()).profile.author, published.first()->author);
}

void ProfileServiceTest::authorBeforeTheProfileIsDropped() {
  test::ProfileStack p;
  p.backend.server.on("GET", kProfilePath, Reply::json(fixtures::profileJson()));
  // This lookup returns without waiting, before there is a profile to join. The author that
  // remains is the one in the fetched record, not "a9".
  p.service->initialize(p.bloc, []() -> QCoro::Task<std::optional<AuthorEntity>> { co_return author(); });
  p.service->autoFetchProfile();  // on a first sign-in the lookup answers before the fetch
  p.recorder->waitIdle();
  QVERIFY(p.service->currentProfile());
  QCOMPARE(p.service->currentProfile()->author, std::optional(ProfileModel::fromJson(fixtures::profileJson()).author));
}
