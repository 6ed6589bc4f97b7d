/*
 * Exercises a registry that maps C++ types to builders, first with small local types, then through
 * configureDependencies with the application's own services. The small tests count or log builds
 * and disposals, so lifetimes, the order of a replacement and the text of errors can be compared
 * as plain numbers and strings. The later tests put a temporary configuration or a local backend
 * in place before the set-up runs, and a scope guard releases the registry when the test function
 * ends. AppConfig and Counted::built are process-wide, so tests reset them rather than rely on the
 * order in which they run.
 */
#include "injection/service_registry.h"

#include <QNetworkAccessManager>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>

#include "app/configure_dependencies.h"
#include "core/config/app_config.h"
#include "core/network/api_client.h"
#include "core/network/network_info.h"
#include "core/network/plain_http_client.h"
#include "core/services/navigation_service.h"
#include "core/services/notification_service.h"
#include "core/services/screenshot_service.h"
#include "core/storage/encrypted_file_store.h"
#include "core/storage/file_preferences_store.h"
#include "core/storage/in_memory_preferences_store.h"
#include "core/storage/in_memory_secure_store.h"
#include "features/auth/auth_fixtures.h"
#include "features/auth/backend_fixture.h"
#include "features/auth/presentation/auth_bloc.h"
#include "features/profile/presentation/profile_service.h"
#include "features/profile/profile_fixtures.h"
#include "injection/registry_keys_test.h"
#include "support/test_support.h"

using namespace qv;

namespace {

// Abstract, so a builder registered under this key has to supply a subclass; the tests use it to
// tell the key's type from the type of the instance.
struct Repo {
  virtual ~Repo() = default;
  virtual QString name() const = 0;
};
struct RepoImpl : Repo {
  QString name() const override { return QStringLiteral("impl"); }
};
struct Counted {
  // Shared by all tests in the program; init() sets it back to zero.
  static inline int built = 0;
  Counted() { ++built; }
};
struct Disposable {
  bool disposed = false;
};
namespace a {
// Has the same short name as b::Same, so only the full type can keep the two keys apart.
struct Same {};
}  // namespace a
namespace b {
struct Same {};
}  // namespace b

}  // namespace

class ServiceRegistryTest : public QObject {
  Q_OBJECT
 private slots:
  // Qt Test calls init() before each test function, so the build counts in a test start from zero.
  void init() { Counted::built = 0; }

  // The counter is not reset between the three registries, so the expected numbers add up: the
  // factory takes it from 0 to 2, the eager singleton to 3 and the lazy one to 4.
  void lifetimes() {
    ServiceRegistry r;
    r.registerFactory<Counted>([] { return std::make_shared<Counted>(); });
    QCOMPARE(Counted::built, 0);
    // Both temporaries live until the whole comparison is done, so the second instance cannot
    // reuse the address of the first.
    QVERIFY(r.get<Counted>() != r.get<Counted>());
    QCOMPARE(Counted::built, 2);

    ServiceRegistry eager;
    eager.registerEagerSingleton<Counted>([] { return std::make_shared<Counted>(); });
    // Already 3 before any get(): an eager singleton is built while it is being registered.
    QCOMPARE(Counted::built, 3);
    QCOMPARE(eager.get<Counted>(), eager.get<Counted>());
    QCOMPARE(Counted::built, 3);

    ServiceRegistry lazy;
    lazy.registerLazySingleton<Counted>([] { return std::make_shared<Counted>(); });
    // Still 3, as registering a lazy singleton builds nothing; the first get() below does.
    QCOMPARE(Counted::built, 3);
    auto first = lazy.get<Counted>();
    QCOMPARE(lazy.get<Counted>(), first);
    QCOMPARE(Counted::built, 4);
  }

  // Each log entry is the type's name and the number of its lifetime: 0 for a factory, 1 for an
  // eager and 2 for a lazy singleton. The observer hears of builds, not of registrations or
  // lookups.
  void keysAndBuildObserver() {
    ServiceRegistry r;
    QStringList built;
    // Has to be set before the registrations, or the eager build of a::Same would go unrecorded.
    r.setBuildObserver([&built](std::type_index key, ServiceRegistry::Lifetime lifetime) {
      built << ServiceRegistry::typeName(key) + "/" + QString::number(int(lifetime));
    });
    r.registerFactory<Counted>([] { return std::make_shared<Counted>(); });
    r.registerLazySingleton<Repo>([] { return std::make_shared<RepoImpl>(); });
    r.registerEagerSingleton<a::Same>([] { return std::make_shared<a::Same>(); });
    QCOMPARE(built, QStringList({"(anonymous namespace)::a::Same/1"}));
    r.get<Repo>();
    // The second lookup returns the stored instance, so the log holds just one entry for Repo.
    r.get<Repo>();
    // Looks up by run-time key instead of template argument; the result is dropped, but the
    // factory still builds and the observer is told.
    r.getByKey(std::type_index(typeid(Counted)));
    QCOMPARE(built, QStringList({"(anonymous namespace)::a::Same/1", "(anonymous namespace)::Repo/2",
                                 "(anonymous namespace)::Counted/0"}));
    QStringList keys;
    for (std::type_index key : r.keys()) keys << ServiceRegistry::typeName(key);
    // Sorting keeps the comparison independent of the order in which keys() lists them.
    keys.sort();
    QCOMPARE(keys, QStringList({"(anonymous namespace)::Counted", "(anonymous namespace)::Repo",
                                "(anonymous namespace)::a::Same"}));
  }

  void interfaceKeyBuildsImpl() {
    ServiceRegistry r;
    r.registerLazySingleton<Repo>([] { return std::make_shared<RepoImpl>(); });
    QCOMPARE(r.get<Repo>()->name(), QStringLiteral("impl"));
    // Only the type named at registration becomes a key; the class that the builder returns does
    // not.
    QVERIFY(!r.isRegistered<RepoImpl>());
  }

  // If short names decided, the second registration would be refused as a duplicate; instead the
  // registry ends up with two entries.
  void sameNamesAreDistinctKeys() {
    ServiceRegistry r;
    r.registerFactory<a::Same>([] { return std::make_shared<a::Same>(); });
    QVERIFY(r.isRegistered<a::Same>());
    QVERIFY(!r.isRegistered<b::Same>());
    r.registerFactory<b::Same>([] { return std::make_shared<b::Same>(); });
    QCOMPARE(r.size(), size_t(2));
  }

  // Catches the exceptions by hand because the message matters too: it has to name the type, or a
  // failed lookup would be hard to trace. QFAIL is reached only when nothing was thrown.
  void errorsNameTheType() {
    ServiceRegistry r;
    try {
      r.get<Counted>();
      QFAIL("lookup of an unknown key must fail");
    } catch (const PlainException& e) {
      QVERIFY2(e.message().contains("Counted"), qPrintable(e.message()));
    }
    r.registerFactory<Counted>([] { return std::make_shared<Counted>(); });
    try {
      // The key is taken by a factory, and a registration with another lifetime is refused just
      // the same.
      r.registerLazySingleton<Counted>([] { return std::make_shared<Counted>(); });
      QFAIL("duplicate registration must fail");
    } catch (const PlainException& e) {
      QVERIFY(e.message().contains("Counted"));
    }
  }

  // An exception from the builder passes through get() and leaves the key registered but unbuilt.
  // The first get() throws with attempts at 1, the second calls the builder again and succeeds
  // with attempts at 2.
  void failedLazyBuilderRetries() {
    ServiceRegistry r;
    int attempts = 0;
    r.registerLazySingleton<Counted>([&]() -> std::shared_ptr<Counted> {
      if (++attempts == 1) throw PlainException("not yet");
      return std::make_shared<Counted>();
    });
    QVERIFY_THROWS_EXCEPTION(PlainException, r.get<Counted>());
    QVERIFY(r.get<Counted>());
    QCOMPARE(attempts, 2);
  }

  // The disposal count reaches 1 with the first unregister() and has to stay there: neither a lazy
  // key that was never built nor reset() may call a disposer.
  void unregisterDisposesResetDoesNot() {
    ServiceRegistry r;
    std::shared_ptr<Disposable> seen;
    int disposals = 0;
    r.registerEagerSingleton<Disposable>([] { return std::make_shared<Disposable>(); },
                                         [&](Disposable& d) {
                                           d.disposed = true;
                                           ++disposals;
                                         });
    // This extra reference keeps the instance alive after unregister(), so its flag can still be
    // read.
    seen = r.get<Disposable>();
    r.unregister<Disposable>();
    QVERIFY(seen->disposed);
    QVERIFY(!r.isRegistered<Disposable>());

    // A lazy key that was never built has nothing to dispose.
    r.registerLazySingleton<Disposable>([] { return std::make_shared<Disposable>(); },
                                        [&](Disposable&) { ++disposals; });
    r.unregister<Disposable>();
    QCOMPARE(disposals, 1);

    r.registerEagerSingleton<Disposable>([] { return std::make_shared<Disposable>(); },
                                         [&](Disposable&) { ++disposals; });
    // The eager instance exists by now, yet reset() drops it without calling its disposer, so the
    // count stays at 1.
    r.reset();
    QCOMPARE(disposals, 1);
    QVERIFY(r.isEmpty());
  }

  // Builder and disposer write to one list, which shows their order: the old instance is disposed
  // before the new one is built, so the two are never in use side by side.
  void replacingDisposesTheOldInstanceFirst() {
    ServiceRegistry r;
    QStringList steps;
    int serial = 0;
    auto builder = [&] {
      steps << QStringLiteral("build %1").arg(++serial);
      return std::make_shared<Disposable>();
    };
    auto dispose = [&](Disposable& d) {
      d.disposed = true;
      steps << QStringLiteral("dispose");
    };
    // Replacing an absent key only registers it.
    r.replaceEagerSingleton<Disposable>(builder, dispose);
    // Holding the first instance lets its flag be checked later and keeps its address from being
    // reused, which makes the comparison with the second meaningful.
    auto first = r.get<Disposable>();
    r.replaceEagerSingleton<Disposable>(builder, dispose);
    auto second = r.get<Disposable>();
    QCOMPARE(steps, QStringList({"build 1", "dispose", "build 2"}));
    QVERIFY(first->disposed);
    QVERIFY(!second->disposed);
    QVERIFY(first != second);
    QCOMPARE(r.size(), size_t(1));
    QCOMPARE(r.lifetimeOf(typeid(Disposable)), ServiceRegistry::Lifetime::eagerSingleton);
  }

  // Runs the set-up twice on one registry: the second run must not fail on duplicate keys, and it
  // has to give new singletons except where the instance belongs to the process.
  void configureDependenciesRunsTwice() {
    // Points the standard locations at Qt's test directories, so the stores do not touch the
    // user's own files.
    QStandardPaths::setTestModeEnabled(true);
    AppConfig::resetForTesting();
    AppConfig::initialize(test::writeTempConfig(Json::object()));
    ServiceRegistry r;
    configureDependencies(r);
    // Also runs when a failed check returns early; being declared after the registry, it fires
    // before the registry is destroyed.
    const auto released = qScopeGuard([&r] { releaseDependencies(r); });
    QVERIFY(r.isRegistered<NetworkInfo>());
    // Kept across the second set-up, so the new service cannot land at the same address and pass
    // for the old one.
    auto nav = r.get<NavigationService>();
    QCOMPARE(r.get<NavigationService>(), nav);
    QVERIFY(r.get<ScreenshotService>() != r.get<ScreenshotService>());
    auto notifications = r.get<NotificationService>();
    QCOMPARE(r.get<NotificationService>(), notifications);
    configureDependencies(r);  // empties and registers anew
    QVERIFY(r.get<NavigationService>() != nav);
    QCOMPARE(r.get<NotificationService>(), notifications);  // the process-wide instance
    QVERIFY(test::await(r.get<NetworkInfo>()->isConnected()));
    AppConfig::resetForTesting();
  }

  // The set-up has to build these objects at once, not on first use, and to bind the store
  // interfaces to the versions that keep their data in files.
  void platformObjectsAndApiClientAreEagerSingles() {
    QStandardPaths::setTestModeEnabled(true);
    AppConfig::resetForTesting();
    AppConfig::initialize(test::writeTempConfig(Json{{"baseUrl", "http://127.0.0.1:1"}}));
    ServiceRegistry r;
    configureDependencies(r);
    const auto released = qScopeGuard([&r] { releaseDependencies(r); });
    using L = ServiceRegistry::Lifetime;
    QCOMPARE(r.lifetimeOf(typeid(PreferencesStore)), L::eagerSingleton);
    QCOMPARE(r.lifetimeOf(typeid(SecureStore)), L::eagerSingleton);
    QCOMPARE(r.lifetimeOf(typeid(QNetworkAccessManager)), L::eagerSingleton);
    QCOMPARE(r.lifetimeOf(typeid(PlainHttpClient)), L::eagerSingleton);
    QCOMPARE(r.lifetimeOf(typeid(ApiClient)), L::eagerSingleton);
    // The key is the interface, so a cast is needed to see which store was bound.
    QVERIFY(dynamic_cast<FilePreferencesStore*>(r.get<PreferencesStore>().get()));
    auto secure = std::dynamic_pointer_cast<EncryptedFileStore>(r.get<SecureStore>());
    QVERIFY(secure);
    const QString dataDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QVERIFY(secure->filePath().startsWith(dataDir));
    QCOMPARE(r.get<ApiClient>()->baseUrl(), QStringLiteral("http://127.0.0.1:1"));

    // Without a loaded configuration the client, and so the set-up, fails.
    AppConfig::resetForTesting();
    ServiceRegistry failing;
    QVERIFY_THROWS_EXCEPTION(PlainException, configureDependencies(failing));
  }

  // The authentication feature knows no profile code: the set-up wires the
  // sign-in state machine to the profile service, whose fetch follows a sign-in.
  void signInFetchesTheProfileThroughTheSetUp() {
    // Declared before the registry, so the server and the objects it lends outlive everything the
    // set-up builds on them.
    test::BackendFixture backend;
    backend.server.on("POST", "/api/auth/login/flutter", backend::Reply::json({{"user", fixtures::userJson()}}));
    backend.server.on("GET", "/api/user/profile", backend::Reply::json(Json::object()));
    ServiceRegistry r;
    // Supplies the platform objects in place of the real ones: preferences stay in memory, while
    // the secure store and the connection are the fixture's own, so the test can see what the
    // services do with them.
    configureDependencies(r, [&](ServiceRegistry& platform) {
      platform.registerEagerSingleton<PreferencesStore>([] { return std::make_shared<InMemoryPreferencesStore>(); });
      platform.registerEagerSingleton<SecureStore>([&] { return backend.secure; });
      platform.registerEagerSingleton<QNetworkAccessManager>([&] { return backend.connection; });
      platform.registerEagerSingleton<PlainHttpClient>([] { return std::make_shared<PlainHttpClient>(); });
    });
    const auto released = qScopeGuard([&r] { releaseDependencies(r); });
    auto auth = r.get<AuthBloc>();
    auth->add(AuthLoginRequested{QStringLiteral("ada@example.com"), QStringLiteral("secret-pass")});
    // The sign-in runs in the event loop, so its result has to be awaited. The profile request is
    // awaited separately, as it follows the sign-in without any call from the test.
    QVERIFY(test::waitUntil([&] { return std::holds_alternative<AuthAuthenticated>(auth->state()); }));
    QVERIFY(backend.server.waitForRequests(1, 5000, QStringLiteral("/api/user/profile")));
  }

  // The set-up binds the profile service with the blog author lookup: an
  // automatic fetch asks "/api/blog/author" and republishes the profile with it.
  void autoFetchCarriesTheBlogAuthor() {
    test::BackendFixture backend;
    // Puts a token in the store without a sign-in; the check of the authorization header below
    // expects this same value. The cast is unchecked and relies on the fixture using the in-memory
    // store.
    static_cast<InMemorySecureStore&>(*backend.secure).values().insert("access_token", "tok");
    Json profile = fixtures::profileJson();
    // With no author in the profile itself, the "b7" awaited below can only come from the author
    // lookup.
    profile.erase("author");
    backend.server.on("GET", "/api/user/profile", backend::Reply::json(profile));
    // The answer is held back, so the profile can arrive first without its author. The two entries
    // in "posts" become the postCount of 2 checked below.
    backend.server.on(
        "GET", "/api/blog/author",
        backend::Reply::json(Json{{"id", "b7"}, {"status", "rejected"}, {"posts", Json::array({1, 2})}}).after(100));
    ServiceRegistry r;
    configureDependencies(r, [&](ServiceRegistry& platform) {
      platform.registerEagerSingleton<PreferencesStore>([] { return std::make_shared<InMemoryPreferencesStore>(); });
      platform.registerEagerSingleton<SecureStore>([&] { return backend.secure; });
      platform.registerEagerSingleton<QNetworkAccessManager>([&] { return backend.connection; });
      platform.registerEagerSingleton<PlainHttpClient>([] { return std::make_shared<PlainHttpClient>(); });
    });
    const auto released = qScopeGuard([&r] { releaseDependencies(r); });
    auto service = r.get<ProfileService>();
    service->autoFetchProfile();
    // There is no profile until the first answer, and it may lack an author until the second, so
    // each step is tested before it is read.
    QVERIFY(test::waitUntil([&] {
      return service->currentProfile() && service->currentProfile()->author &&
             service->currentProfile()->author->id == QStringLiteral("b7");
    }));
    QCOMPARE(service->currentProfile()->author->status, AuthorStatus::rejected);
    QCOMPARE(service->currentProfile()->author->postCount, 2);
    QCOMPARE(backend.server.requestsTo("/api/blog/author").at(0).header("authorization"), QByteArray("Bearer tok"));
    // Lets outstanding requests finish before the service is reset and the registry released.
    QVERIFY(test::waitUntil([&] { return r.get<ApiClient>()->requestsInFlight() == 0; }));
    service->reset();
  }
};

// Runs both test classes in one program. The moc file included next is needed because a class with
// Q_OBJECT is defined in this source file.
QV_TEST_MAIN_CORE(ServiceRegistryTest, RegistryKeysTest)
#include "service_registry_test.moc"
