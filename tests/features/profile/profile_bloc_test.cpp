/*
 * Sends events to the profile bloc over a loopback server and compares the recorded states,
 * written as short strings, with the exact sequence expected. Each case builds its own
 * ProfileStack, sets the server's answers first, then calls run() and looks at the cache, the
 * service and the requests. The clock is moved by hand, so cache ages are exact and no case waits
 * for real minutes.
 */
#include "features/profile/profile_bloc_test.h"

#include <QTest>

#include "features/profile/profile_fixtures.h"
#include "features/profile/profile_stack.h"

using namespace qv;
using backend::Reply;
using test::kProfilePath;

namespace {

// In milliseconds, the unit of clock.advance().
constexpr qint64 kMinute = 60'000;

// A different first name lets a test tell which of two profiles it was given.
Json renamed(const QString& firstName) {
  Json j = fixtures::profileJson();
  j["firstName"] = json::toStd(firstName);
  return j;
}

const ProfileLoaded& loaded(const test::ProfileStack& p) {
  // std::get throws unless the last state is ProfileLoaded, so check the state sequence first. The
  // reference points into the bloc's state; don't hold it across another event.
  return std::get<ProfileLoaded>(p.bloc->state());
}

}  // namespace

void ProfileBlocTest::firstLoadFetchesAndCaches() {
  test::ProfileStack p;
  p.backend.server.on("GET", kProfilePath, Reply::json(fixtures::profileJson()));
  QCOMPARE(p.run(ProfileLoadRequested{}), QStringList({"Loading", "Loaded(u1, network)"}));
  QCOMPARE(loaded(p).cacheTimestamp, std::optional(p.backend.clock.now()));
  QCOMPARE(loaded(p).profile.firstName, QStringLiteral("Ada"));
  QVERIFY(p.secureValues().contains("cached_profile_data"));
  QCOMPARE(p.service->currentProfile(), std::optional(loaded(p).profile));
}

void ProfileBlocTest::cacheServedForLessThanFiveMinutes_data() {
  QTest::addColumn<qint64>("age");
  QTest::addColumn<QStringList>("expected");
  // The limit itself counts as too old: an age of 299,000 ms is served from the cache, 300,000 ms
  // goes to the network.
  QTest::newRow("4:59") << 5 * kMinute - 1000 << QStringList({"Loaded(u1, cache)"});
  QTest::newRow("5:00") << 5 * kMinute << QStringList({"Loading", "Loaded(u1, network)"});
}

void ProfileBlocTest::cacheServedForLessThanFiveMinutes() {
  QFETCH(qint64, age);
  QFETCH(QStringList, expected);
  test::ProfileStack p;
  // Read before the clock moves, so this is the time the cache entry is stamped with.
  const QDateTime storedAt = p.backend.clock.now();
  test::await(p.cache->cacheProfile(ProfileModel::fromJson(fixtures::profileJson())));
  p.backend.server.on("GET", kProfilePath, Reply::json(fixtures::profileJson()));
  p.backend.clock.advance(age);
  QCOMPARE(p.run(ProfileAutoFetchRequested{}), expected);
  // A single expected state means a cache hit and no request; the longer sequence means one fetch.
  QCOMPARE(p.fetches(), expected.size() == 1 ? 0 : 1);
  // A cached load reports when the profile was stored, not when it was read.
  if (expected.size() == 1) QCOMPARE(loaded(p).cacheTimestamp, std::optional(storedAt));
}

void ProfileBlocTest::forcedLoadSkipsTheCache() {
  test::ProfileStack p;
  test::await(p.cache->cacheProfile(ProfileModel::fromJson(renamed("Cached"))));
  // One minute is well inside the five-minute limit, so only the force flag can explain the fetch.
  p.backend.clock.advance(kMinute);
  p.backend.server.on("GET", kProfilePath, Reply::json(renamed("Fresh")));
  QCOMPARE(p.run(ProfileLoadRequested{true}), QStringList({"Loading", "Loaded(u1, network)"}));
  QCOMPARE(loaded(p).profile.firstName, QStringLiteral("Fresh"));
  // The cache now holds the fresh profile, stamped with the fetch time.
  QCOMPARE(test::await(p.cache->getCachedProfile())->firstName, QStringLiteral("Fresh"));
  QCOMPARE(test::await(p.cache->getCacheTimestamp()), std::optional(p.backend.clock.now()));
}

void ProfileBlocTest::refreshShowsThePreviousProfile() {
  test::ProfileStack p;
  p.backend.server.on("GET", kProfilePath, Reply::json(fixtures::profileJson()));
  p.run(ProfileLoadRequested{});
  p.backend.clock.advance(kMinute);  // the cache is still fresh: a refresh ignores it
  QCOMPARE(p.run(ProfileRefreshRequested{}), QStringList({"Refreshing(u1)", "Loading", "Loaded(u1, network)"}));
  // One fetch for the first load and one for the refresh.
  QCOMPARE(p.fetches(), 2);
}

void ProfileBlocTest::refreshAfterAnError() {
  test::ProfileStack p;
  // The queued 401 answers the first request; the standing reply then serves the refresh.
  p.backend.server.enqueue("GET", kProfilePath, Reply::json({}, 401));
  p.backend.server.on("GET", kProfilePath, Reply::json(fixtures::profileJson()));
  QCOMPARE(p.run(ProfileLoadRequested{}), QStringList({"Loading", "Error(Authentication required)"}));
  // After the error there is no profile to carry over, hence "none" where a refresh after a load
  // shows u1.
  QCOMPARE(p.run(ProfileRefreshRequested{}), QStringList({"Refreshing(none)", "Loading", "Loaded(u1, network)"}));
}

void ProfileBlocTest::fetchFailureKeepsTheCache() {
  test::ProfileStack p;
  test::await(p.cache->cacheProfile(ProfileModel::fromJson(fixtures::profileJson())));
  // Covers everything in secure storage, so a changed timestamp would be noticed as well as
  // changed data.
  const auto before = p.secureValues();
  p.backend.server.on("GET", kProfilePath, Reply::json({{"message", "DB down"}}, 500));
  QCOMPARE(p.run(ProfileLoadRequested{true}), QStringList({"Loading", "Error(DB down)"}));
  QCOMPARE(p.secureValues(), before);
  // The cache was filled directly, and a failed load must not publish that profile through the
  // service.
  QVERIFY(!p.service->currentProfile());
}

void ProfileBlocTest::updateReloads() {
  test::ProfileStack p;
  // The first load gets the old name and the reload gets the new one, so the final state proves
  // that a second fetch took place.
  p.backend.server.enqueue("GET", kProfilePath, Reply::json(fixtures::profileJson()));
  p.backend.server.on("GET", kProfilePath, Reply::json(renamed("Augusta")));
  p.backend.server.on("PUT", kProfilePath, Reply::json({{"message", "ok"}}));
  p.run(ProfileLoadRequested{});
  UpdateProfileParams params;
  params.firstName = QStringLiteral("Augusta");
  QCOMPARE(p.run(ProfileUpdateRequested{params}),
           QStringList({"Updating", "UpdateSuccess", "Loading", "Loaded(u1, network)"}));
  // Index 1 is the PUT, between the two GETs. Parameters left unset don't appear in the body.
  QCOMPARE(QString::fromStdString(p.backend.server.requestsTo(kProfilePath).at(1).json().dump()),
           QStringLiteral(R"({"firstName":"Augusta"})"));
  QCOMPARE(loaded(p).profile.firstName, QStringLiteral("Augusta"));
  QCOMPARE(test::await(p.cache->getCachedProfile())->firstName, QStringLiteral("Augusta"));
  QCOMPARE(p.service->currentProfile()->firstName, QStringLiteral("Augusta"));
}

void ProfileBlocTest::failedUpdateKeepsTheCache() {
  test::ProfileStack p;
  p.backend.server.on("GET", kProfilePath, Reply::json(fixtures::profileJson()));
  p.backend.server.on("PUT", kProfilePath, Reply::json({{"message", "Bad phone"}}, 400));
  p.run(ProfileLoadRequested{});
  const auto before = p.secureValues();
  UpdateProfileParams params;
  params.phone = QStringLiteral("x");
  QCOMPARE(p.run(ProfileUpdateRequested{params}), QStringList({"Updating", "Error(Bad phone)"}));
  QCOMPARE(p.secureValues(), before);
  // The one fetch is the initial load: a refused update changes nothing on the server, so there is
  // nothing to reload.
  QCOMPARE(p.fetches(), 1);  // no reload
}

void ProfileBlocTest::twoFactorSwitchOffReloads() {
  test::ProfileStack p;
  p.backend.server.on("GET", kProfilePath, Reply::json(fixtures::profileJson()));
  p.backend.server.on("POST", kProfilePath + "/otp/status", Reply::json({}));
  p.run(ProfileLoadRequested{});
  QCOMPARE(p.run(ProfileTwoFactorToggleRequested{false}),
           QStringList({"Updating", "UpdateSuccess", "Loading", "Loaded(u1, network)"}));
  QVERIFY(p.backend.server.requestsTo(kProfilePath + "/otp/status").at(0).json() == (Json{{"status", false}}));
}

void ProfileBlocTest::signOutCleanUpEndsInitial() {
  test::ProfileStack p;
  p.backend.server.on("GET", kProfilePath, Reply::json(fixtures::profileJson()));
  p.run(ProfileLoadRequested{});
  QList<std::optional<ProfileEntity>> published;
  // Connected after the load, so the list holds only what the sign-out publishes.
  QObject::connect(p.service.get(), &ProfileService::profileStream,
                   [&](const std::optional<ProfileEntity>& profile) { published.append(profile); });
  p.service->clearCache();
  p.service->reset();
  // The service calls bypass run(), so the test itself must wait before taking the recorded
  // states.
  p.recorder->waitIdle();
  QCOMPARE(p.recorder->take(), QStringList({"CacheCleared", "Initial"}));
  // Clearing and resetting each publish an empty profile, so listeners get two.
  QCOMPARE(published, (QList<std::optional<ProfileEntity>>{std::nullopt, std::nullopt}));
  QVERIFY(!p.secureValues().contains("cached_profile_data"));
  QVERIFY(!p.secureValues().contains("cached_profile_timestamp"));
}

void ProfileBlocTest::fetchAfterResetGoesToTheNetwork() {
  test::ProfileStack p;
  p.backend.server.on("GET", kProfilePath, Reply::json(fixtures::profileJson()));
  p.run(ProfileAutoFetchRequested{});
  p.run(ProfileResetRequested{});
  // An entry one minute old would still be served, so the second fetch shows that the reset ended
  // its use.
  p.backend.clock.advance(kMinute);
  QCOMPARE(p.run(ProfileAutoFetchRequested{}), QStringList({"Loading", "Loaded(u1, network)"}));
  QCOMPARE(p.fetches(), 2);
}
