/*
 * Runs the profile feature from its use cases down to the HTTP requests and the secure store, with
 * scripted server replies and a clock that the tests move by hand. A test first scripts a reply,
 * then awaits a call, then inspects the result together with the request the server recorded. The
 * cache tests work on the same store through two keys, one for the profile text and one for its
 * timestamp, and sometimes edit them directly to imitate damage. Tests build their own fixture, so
 * no stored value or recorded request carries over from one to the next.
 */
#include "features/profile/profile_data_test.h"

#include <QTest>

#include "features/auth/backend_fixture.h"
#include "features/profile/data/datasources/profile_cache_manager.h"
#include "features/profile/data/datasources/profile_remote_data_source.h"
#include "features/profile/data/repositories/profile_repository_impl.h"
#include "features/profile/domain/usecases/generate_two_factor_secret_usecase.h"
#include "features/profile/domain/usecases/get_profile_usecase.h"
#include "features/profile/domain/usecases/toggle_two_factor_usecase.h"
#include "features/profile/domain/usecases/update_notification_settings_usecase.h"
#include "features/profile/domain/usecases/update_profile_usecase.h"
#include "features/profile/domain/usecases/verify_two_factor_setup_usecase.h"
#include "features/profile/profile_fixtures.h"
#include "features/profile/profile_registrations.h"
#include "injection/service_registry.h"

using namespace qv;
using backend::Reply;

namespace {

const QString kUserProfilePath = QStringLiteral("/api/user/profile");

// The members depend on their declaration order. The data source and the cache are built from the
// backend, and the repository from the data source, so moving one above what it uses would hand it
// an unconstructed object.
struct Profile {
  test::BackendFixture backend;
  std::shared_ptr<ProfileRemoteDataSourceImpl> remote =
      std::make_shared<ProfileRemoteDataSourceImpl>(backend.api, backend.clock);
  std::shared_ptr<ProfileRepositoryImpl> repository = std::make_shared<ProfileRepositoryImpl>(remote);
  ProfileCacheManager cache{backend.secure, backend.clock};

  // Returns a reference to the store's own map, so a test can change what the cache will read
  // next. The cast is unchecked and relies on the fixture's store being the in-memory one.
  QHash<QString, QString>& stored() { return static_cast<InMemorySecureStore&>(*backend.secure).values(); }
};

// Folds kind and message into one string so that a single comparison covers both, for example
// "NotFound: Profile not found". A success gives "ok", which makes a call that unexpectedly
// succeeds show up clearly in the mismatch. Kinds outside the table are printed as "Other".
template <class T>
QString failureText(const Result<T>& result) {
  if (result) return QStringLiteral("ok");
  static const QHash<Failure::Kind, QString> names = {{Failure::Kind::Unauthorized, "Unauthorized"},
                                                      {Failure::Kind::NotFound, "NotFound"},
                                                      {Failure::Kind::Validation, "Validation"},
                                                      {Failure::Kind::Server, "Server"}};
  return names.value(result.error().kind(), "Other") + QStringLiteral(": ") + result.error().message();
}

}  // namespace

void ProfileDataTest::fetchesProfile() {
  Profile p;
  // The token has to be stored before the call, because the request is expected to carry it as
  // "Bearer t".
  static_cast<InMemorySecureStore&>(*p.backend.secure).values().insert("access_token", "t");
  p.backend.server.on("GET", kUserProfilePath, Reply::json(fixtures::profileJson()));
  const auto profile = test::await(GetProfileUseCase(p.repository).call({}));
  QVERIFY(profile);
  // The fixture names the role "User" but gives it id 3. The id decides in that case, so the name
  // arrives as "Super Admin".
  QCOMPARE(profile->role, QStringLiteral("Super Admin"));
  QCOMPARE(profile->kycLevel, std::optional<int>(2));
  QCOMPARE(p.backend.server.requestsTo(kUserProfilePath).at(0).header("authorization"), QByteArray("Bearer t"));
}

// Rows pair an endpoint and a reply with the failure text it must produce. The same status does
// not mean the same failure everywhere: 400 is a Validation failure for an update or a code check,
// but a Server failure for the two-factor toggle. A server message can replace the default text,
// as "Bad phone" replaces "Bad request" for an update.
void ProfileDataTest::failures_data() {
  QTest::addColumn<QByteArray>("method");
  QTest::addColumn<QString>("path");
  QTest::addColumn<int>("status");
  QTest::addColumn<QString>("body");
  QTest::addColumn<QString>("expected");
  const QString otp = kUserProfilePath + "/otp";
  QTest::newRow("get 401") << QByteArray("GET") << kUserProfilePath << 401 << "{}"
                           << "Unauthorized: Authentication required";
  QTest::newRow("get 404") << QByteArray("GET") << kUserProfilePath << 404 << "{}"
                           << "NotFound: Profile not found";
  QTest::newRow("get 500 with message") << QByteArray("GET") << kUserProfilePath << 500 << R"({"message":"DB down"})"
                                        << "Server: DB down";
  // A 2xx status is not enough for success. 204 has no profile to read and is reported as a
  // failure, just as 202 is for an update further down.
  QTest::newRow("get 204") << QByteArray("GET") << kUserProfilePath << 204 << ""
                           << "Server: Exception: Failed to get profile";
  // The status is fine here but the required id is missing. The reader's type error must come back
  // as a Server failure in the result and not escape as an exception.
  QTest::newRow("get without id") << QByteArray("GET") << kUserProfilePath << 200 << R"({"email":"e"})"
                                  << "Server: type error: \"id\" holds nothing, expected text";
  QTest::newRow("update 401") << QByteArray("PUT") << kUserProfilePath << 401 << "{}"
                              << "Unauthorized: Authentication required";
  QTest::newRow("update 400 with message")
      << QByteArray("PUT") << kUserProfilePath << 400 << R"({"message":"Bad phone"})"
      << "Validation: Bad phone";
  QTest::newRow("update 400") << QByteArray("PUT") << kUserProfilePath << 400 << "{}"
                              << "Validation: Bad request";
  QTest::newRow("update 202") << QByteArray("PUT") << kUserProfilePath << 202 << "{}"
                              << "Server: Exception: Failed to update profile";
  QTest::newRow("toggle 401") << QByteArray("POST") << otp + "/status" << 401 << "{}"
                              << "Unauthorized: Authentication required";
  QTest::newRow("toggle 400") << QByteArray("POST") << otp + "/status" << 400 << "{}"
                              << "Server: Bad request";
  QTest::newRow("secret 500") << QByteArray("POST") << otp + "/secret" << 500 << "{}"
                              << "Server: Internal server error";
  // The server's "Code expired" is dropped in favour of a fixed text, unlike the update row above,
  // where the server's message is kept.
  QTest::newRow("verify 400") << QByteArray("POST") << otp + "/verify" << 400 << R"({"message":"Code expired"})"
                              << "Validation: Invalid verification code";
  QTest::newRow("verify 401") << QByteArray("POST") << otp + "/verify" << 401 << "{}"
                              << "Unauthorized: Authentication required";
}

// Turns a data row into the matching repository call. Reading and updating share one path, so the
// method tells them apart, while the two-factor calls are told apart by the end of the path. The
// last branch takes whatever is left, so a row for a new endpoint needs a branch of its own or it
// will run the code check.
void ProfileDataTest::failures() {
  QFETCH(QByteArray, method);
  QFETCH(QString, path);
  QFETCH(int, status);
  QFETCH(QString, body);
  QFETCH(QString, expected);
  Profile p;
  p.backend.server.on(method, path, test::jsonText(status, body));
  QString got;
  if (path == kUserProfilePath && method == "GET")
    got = failureText(test::await(p.repository->getProfile()));
  else if (path == kUserProfilePath)
    got = failureText(test::await(p.repository->updateProfile("Ada", {}, {}, {}, {})));
  else if (path.endsWith("status"))
    got = failureText(test::await(p.repository->toggleTwoFactor(false)));
  else if (path.endsWith("secret"))
    got = failureText(test::await(p.repository->generateTwoFactorSecret("SMS", {})));
  else
    got = failureText(test::await(p.repository->verifyTwoFactorSetup("123456", "S", "APP")));
  QCOMPARE(got, expected);
}

// The expected body is compared as exact text, so key order and the absence of unset fields both
// matter. The variant number selects the call in updateBodies(), and the two must be kept in step.
void ProfileDataTest::updateBodies_data() {
  QTest::addColumn<int>("variant");
  QTest::addColumn<QString>("body");
  QTest::newRow("first name only") << 0 << R"({"firstName":"Ada"})";
  QTest::newRow("settings only") << 1 << R"({"settings":{"email":true,"push":false}})";
  // A location without a single field set disappears from the body entirely, rather than being
  // sent as an empty object or as nulls.
  QTest::newRow("bio and empty location") << 2 << R"({"profile":{"bio":"Analyst"}})";
  QTest::newRow("names, phone, social")
      << 3
      << R"({"firstName":"A","lastName":"L","phone":"+1","profile":{"location":{"city":"Oslo"},"social":{"github":"ada"}}})";
  // With no flag set, even the "settings" key is left out, so the request body is an empty object.
  QTest::newRow("empty settings") << 4 << R"({})";
}

void ProfileDataTest::updateBodies() {
  QFETCH(int, variant);
  QFETCH(QString, body);
  Profile p;
  p.backend.server.on("PUT", kUserProfilePath, Reply::json({{"message", "updated"}}));
  Result<void> result;
  switch (variant) {
    case 0:
      result = test::await(UpdateProfileUseCase(p.repository).call({QStringLiteral("Ada"), {}, {}, {}}));
      break;
    case 1:
      // The unset middle flag is the SMS one. It must be missing from the body, since sending null
      // or false would not be the same as leaving the setting alone.
      result = test::await(UpdateNotificationSettingsUseCase(p.repository).call({true, std::nullopt, false}));
      break;
    case 2:
      result = test::await(UpdateProfileUseCase(p.repository)
                               .call({{}, {}, {}, ProfileInfoEntity{QStringLiteral("Analyst"), LocationEntity{}, {}}}));
      break;
    case 3: {
      // The social links are given as an empty object and not left unset, because the next line
      // writes through the optional and needs it to hold a value.
      ProfileInfoEntity info{{}, LocationEntity{{}, QStringLiteral("Oslo"), {}, {}}, SocialLinksEntity{}};
      info.social->github = QStringLiteral("ada");
      result = test::await(UpdateProfileUseCase(p.repository).call({"A", "L", "+1", info}));
      break;
    }
    // Variant 4 lands here, and so would any number without a case of its own.
    default:
      result = test::await(UpdateNotificationSettingsUseCase(p.repository).call({}));
  }
  QVERIFY(result);
  QCOMPARE(QString::fromStdString(p.backend.server.requestsTo(kUserProfilePath).at(0).json().dump()), body);
}

// Checks the exact request of the three two-factor calls. All replies are scripted up front, and
// recorded requests accumulate per path, so the index passed to at() is the order in which the
// calls were made.
void ProfileDataTest::twoFactorCalls() {
  Profile p;
  auto& server = p.backend.server;
  server.on("POST", kUserProfilePath + "/otp/status", Reply::json({}));
  server.on("POST", kUserProfilePath + "/otp/secret",
            Reply::json({{"secret", "S3"}, {"qrCode", "data:image/png;base64,AA"}}));
  server.on("POST", kUserProfilePath + "/otp/verify", Reply::json({}));
  QVERIFY(test::await(ToggleTwoFactorUseCase(p.repository).call({false})));
  QVERIFY(server.requestsTo(kUserProfilePath + "/otp/status").at(0).json() == (Json{{"status", false}}));

  const auto secret = test::await(GenerateTwoFactorSecretUseCase(p.repository).call({"SMS", std::nullopt}));
  QVERIFY(secret && secret->data["qrCode"] == "data:image/png;base64,AA");
  // Here an absent phone number is sent as an explicit null, in contrast to the profile update,
  // which leaves unset fields out of the body.
  QCOMPARE(QString::fromStdString(server.requestsTo(kUserProfilePath + "/otp/secret").at(0).json().dump()),
           QStringLiteral(R"({"type":"SMS","phoneNumber":null})"));
  QVERIFY(test::await(GenerateTwoFactorSecretUseCase(p.repository).call({"SMS", "+15550100"})));
  // Index 1 is the second request for a secret; index 0 is still the one made without a phone
  // number.
  QVERIFY(server.requestsTo(kUserProfilePath + "/otp/secret").at(1).json()["phoneNumber"] == "+15550100");

  // The use case takes type, secret and code, while the repository call in failures() passes the
  // code first and the type last. All three are text, so a swapped pair would compile; comparing
  // the body is what catches it.
  QVERIFY(test::await(VerifyTwoFactorSetupUseCase(p.repository).call({"APP", "S3", "123456"})));
  QCOMPARE(QString::fromStdString(server.requestsTo(kUserProfilePath + "/otp/verify").at(0).json().dump()),
           QStringLiteral(R"({"secret":"S3","otp":"123456","type":"APP"})"));
}

// The store and the API client are registered before the feature, which needs them to build its
// cache and data source. The factories capture the backend by reference, so it is declared ahead
// of the registry and outlives it.
void ProfileDataTest::registersLazySingles() {
  test::BackendFixture backend;
  ServiceRegistry r;
  r.registerEagerSingleton<SecureStore>([&] { return backend.secure; });
  r.registerEagerSingleton<ApiClient>([&] { return backend.api; });
  registerProfileFeature(r);
  // Resolving the interface and casting to the concrete class shows which implementation was
  // registered; the cast yields null for a different one.
  QVERIFY(dynamic_cast<ProfileRepositoryImpl*>(r.get<ProfileRepository>().get()));
  QVERIFY(dynamic_cast<ProfileRemoteDataSourceImpl*>(r.get<ProfileRemoteDataSource>().get()));
  QCOMPARE(r.get<ProfileCacheManager>(), r.get<ProfileCacheManager>());
  QCOMPARE(r.get<GetProfileUseCase>(), r.get<GetProfileUseCase>());
  // Getting the same pointer twice would also hold for an eager singleton, so the lifetime is
  // checked separately for these types.
  for (auto key : {std::type_index(typeid(ProfileCacheManager)), std::type_index(typeid(ProfileRemoteDataSource)),
                   std::type_index(typeid(ProfileRepository)), std::type_index(typeid(GetProfileUseCase)),
                   std::type_index(typeid(UpdateProfileUseCase)), std::type_index(typeid(ToggleTwoFactorUseCase))}) {
    QCOMPARE(r.lifetimeOf(key), std::optional(ServiceRegistry::Lifetime::lazySingleton));
  }
}

// Pins the exact edge of the cache lifetime. 4 * 60,000 + 59,999 is 299,999 ms and still valid;
// one more millisecond makes 300,000 ms, exactly five minutes, and the entry is stale. The limit
// itself is therefore excluded.
void ProfileCacheTest::servedForLessThanFiveMinutes() {
  Profile p;
  const ProfileModel profile = ProfileModel::fromJson(fixtures::profileJson());
  test::await(p.cache.cacheProfile(profile));
  QCOMPARE(test::await(p.cache.getCacheTimestamp()), std::optional(p.backend.clock.now()));
  p.backend.clock.advance(4 * 60'000 + 59'999);
  QVERIFY(test::await(p.cache.isCacheValid()));
  QCOMPARE(test::await(p.cache.getCachedProfile()), std::optional(profile));
  p.backend.clock.advance(1);
  QVERIFY(!test::await(p.cache.isCacheValid()));
  QVERIFY(!test::await(p.cache.getCachedProfile()));
  QVERIFY(p.stored().contains("cached_profile_data"));  // stale data stays until replaced
  // Clearing must remove the timestamp along with the data, since the store is expected to be
  // completely empty afterwards.
  test::await(p.cache.clearCache());
  QVERIFY(p.stored().isEmpty());
  QVERIFY(!test::await(p.cache.getCacheTimestamp()));
}

// Moving the clock back by 3,600,000 ms puts the saved timestamp an hour in the future. The age is
// then negative, which is below the five-minute limit, so the entry still counts as valid. A
// timestamp that cannot be read as a time makes it invalid instead.
void ProfileCacheTest::futureTimestampCountsAsValid() {
  Profile p;
  test::await(p.cache.cacheProfile(ProfileModel::fromJson(fixtures::profileJson())));
  p.backend.clock.setNow(p.backend.clock.nowMs() - 3'600'000);
  QVERIFY(test::await(p.cache.isCacheValid()));
  p.stored().insert("cached_profile_timestamp", "garbage");
  QVERIFY(!test::await(p.cache.isCacheValid()));
}

// The stored text remains valid JSON but lacks the required id, so it can never be read as a
// profile. Reading it has a side effect: both the data and the timestamp are deleted.
void ProfileCacheTest::corruptRecordIsRemoved() {
  Profile p;
  test::await(p.cache.cacheProfile(ProfileModel::fromJson(fixtures::profileJson())));
  Json record = json::parse(p.stored().value("cached_profile_data").toStdString());
  record.erase("id");
  p.stored().insert("cached_profile_data", QString::fromStdString(record.dump()));
  QVERIFY(!test::await(p.cache.getCachedProfile()));
  QVERIFY(!p.stored().contains("cached_profile_data"));
  QVERIFY(!p.stored().contains("cached_profile_timestamp"));
}

// Text that fails to parse as JSON is handled differently from a record with a missing field: the
// read returns nothing but leaves the text in place. The clock has not moved since caching, so the
// miss comes from the text and not from its age.
void ProfileCacheTest::textThatIsNotJsonStays() {
  Profile p;
  test::await(p.cache.cacheProfile(ProfileModel::fromJson(fixtures::profileJson())));
  p.stored().insert("cached_profile_data", "{not json");
  QVERIFY(!test::await(p.cache.getCachedProfile()));
  QCOMPARE(p.stored().value("cached_profile_data"), QStringLiteral("{not json"));
}

// With the store set to fail, reads must look like an empty cache. The calls that write and clear
// have no check of their own; what they test is that they finish without an exception reaching the
// caller.
void ProfileCacheTest::storeErrorsAreSwallowed() {
  Profile p;
  static_cast<InMemorySecureStore&>(*p.backend.secure).failing = true;
  test::await(p.cache.cacheProfile(ProfileModel::fromJson(fixtures::profileJson())));
  QVERIFY(!test::await(p.cache.isCacheValid()));
  QVERIFY(!test::await(p.cache.getCachedProfile()));
  QVERIFY(!test::await(p.cache.getCacheTimestamp()));
  test::await(p.cache.clearCache());
}

// Assigning the model to a plain entity cuts off the fields that exist only on the model. Caching
// that entity has to convert it back, and the missing parts take defaults: roleId becomes 1
// although the fixture's role id is 3.
void ProfileCacheTest::convertsPlainEntities() {
  Profile p;
  const ProfileEntity entity = ProfileModel::fromJson(fixtures::profileJson());
  test::await(p.cache.cacheProfile(entity));
  const auto cached = test::await(p.cache.getCachedProfile());
  QVERIFY(cached);
  QCOMPARE(cached->roleId, 1);
  QVERIFY(!cached->kycLevel && !cached->author);
  QCOMPARE(cached->role, entity.role);
  QCOMPARE(cached->profile, entity.profile);
  // Searches the raw stored text, so the secret would be found under whatever key it was written.
  // "S3" occurs in the fixture only as that secret.
  QVERIFY(!p.stored().value("cached_profile_data").contains("S3"));  // no two-factor secret carried over
}

void ProfileCacheTest::fetchCacheRefetch() {
  // The cache-first flow: fetch and cache, serve from the cache, fetch again once stale.
  Profile p;
  p.backend.server.on("GET", kUserProfilePath, Reply::json(fixtures::profileJson()));
  // A hit returns at once without touching the server. On a miss the profile is fetched and
  // cached, which also starts a new five-minute period; a failed fetch returns nothing and caches
  // nothing.
  auto load = [&]() -> std::optional<ProfileModel> {
    if (auto cached = test::await(p.cache.getCachedProfile())) return cached;
    auto fetched = test::await(p.repository->getProfile());
    if (!fetched) return std::nullopt;
    test::await(p.cache.cacheProfile(*fetched));
    return *fetched;
  };
  const auto first = load();
  QVERIFY(first);
  QCOMPARE(p.backend.server.countTo(kUserProfilePath), 1);
  // Four minutes is inside the limit, so the request count has to stay at 1.
  p.backend.clock.advance(4 * 60'000);
  QCOMPARE(load(), first);
  QCOMPARE(p.backend.server.countTo(kUserProfilePath), 1);
  // This brings the age to 240,000 + 60,000 = 300,000 ms, the first moment at which the entry is
  // stale, so a second request follows.
  p.backend.clock.advance(60'000);
  QVERIFY(load());
  QCOMPARE(p.backend.server.countTo(kUserProfilePath), 2);
}
