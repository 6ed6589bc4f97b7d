/*
 * Posts events to the sign-in state machine and compares the states it emits, written as short
 * strings, with an expected list. Most tests build a SignIn, which joins the real repositories to
 * a loopback server and in-memory stores; they prepare server replies first, then call run(),
 * which posts one event and returns the states seen until the holder is idle. Each run empties the
 * recorder, while stored tokens, the current state and the server's request log carry over to the
 * next. Other tests use a repository whose logout throws, map failures to texts directly, or check
 * the service registrations.
 */
#include "features/auth/auth_bloc_test.h"

#include <QTest>

#include "core/storage/in_memory_preferences_store.h"
#include "core/storage/in_memory_secure_store.h"
#include "features/auth/auth_fixtures.h"
#include "features/auth/auth_paths.h"
#include "features/auth/auth_registrations.h"
#include "features/auth/backend_fixture.h"
#include "features/auth/data/datasources/auth_local_data_source_impl.h"
#include "features/auth/data/repositories/auth_repository_impl.h"
#include "features/auth/presentation/auth_bloc.h"
#include "features/profile/data/datasources/profile_remote_data_source.h"
#include "features/profile/data/repositories/profile_repository_impl.h"
#include "features/profile/presentation/profile_bloc.h"
#include "features/profile/presentation/profile_service.h"
#include "features/profile/profile_fixtures.h"
#include "features/profile/profile_registrations.h"
#include "injection/service_registry.h"
#include "support/state_recorder.h"

using namespace qv;
using backend::Reply;

namespace {

// Turns a state into one short string, so that a whole run compares as a QStringList. The last
// return catches whatever the tests above it did not match, so a new alternative in AuthState
// would read as "Initial" until it gets its own line here.
QString describe(const AuthState& s) {
  // Indexed by the numeric value of the phase, so the order must follow the enum: a phase of value
  // 1 gives "Loading(login)".
  static const QStringList phases = {"sessionCheck", "login", "registration", "logout", "forgotPassword"};
  if (auto* l = std::get_if<AuthLoading>(&s)) return "Loading(" + phases.at(int(l->phase)) + ")";
  if (auto* a = std::get_if<AuthAuthenticated>(&s)) return "Authenticated(" + a->user.id + ")";
  if (auto* e = std::get_if<AuthError>(&s)) return "Error(" + e->message + ")";
  if (auto* f = std::get_if<AuthForgotPasswordSent>(&s)) return "ResetSent(" + f->email + ")";
  if (std::holds_alternative<AuthUnauthenticated>(s)) return QStringLiteral("Unauthenticated");
  return QStringLiteral("Initial");
}

// The sign-in state machine on the real authentication and profile layers over
// one loopback backend; the profile service is bound to its own profile holder.
struct SignIn {
  // Builds from the bottom up: local store, repositories, profile holder, sign-in holder,
  // recorder. The body can already use preferences and profileService, because their default
  // member initialisers run before it.
  explicit SignIn(const QString& baseUrl = {}) : backend(std::make_shared<InMemorySecureStore>(), baseUrl) {
    local = std::make_shared<AuthLocalDataSourceImpl>(backend.secure, preferences);
    auto repository = std::make_shared<AuthRepositoryImpl>(
        std::make_shared<AuthRemoteDataSourceImpl>(backend.api, backend.clock), local);
    auto profiles = std::make_shared<ProfileRepositoryImpl>(
        std::make_shared<ProfileRemoteDataSourceImpl>(backend.api, backend.clock));
    profileBloc = makeStateHolder<ProfileBloc>(
        std::make_shared<GetProfileUseCase>(profiles), std::make_shared<UpdateProfileUseCase>(profiles),
        std::make_shared<ToggleTwoFactorUseCase>(profiles),
        std::make_shared<ProfileCacheManager>(backend.secure, backend.clock), backend.clock);
    // The service gets its holder before any event can be posted, since a sign-in makes it fetch
    // the profile.
    profileService->initialize(profileBloc);
    bloc = makeStateHolder<AuthBloc>(
        std::make_shared<LoginUseCase>(repository), std::make_shared<RegisterUseCase>(repository),
        std::make_shared<LogoutUseCase>(repository), std::make_shared<GetCachedUserUseCase>(repository),
        std::make_shared<CheckAuthStatusUseCase>(repository), std::make_shared<ForgotPasswordUseCase>(repository),
        profileService);
    // Comes last because it observes the finished holder. The starting state is not part of the
    // recorded lists; the first run of a test begins with the first state emitted afterwards.
    recorder.emplace(*bloc, describe);
  }
  // Returns only the states emitted since the previous take(). An event that changes nothing gives
  // an empty list, which some tests expect.
  QStringList run(AuthEvent event) {
    bloc->add(std::move(event));
    recorder->waitIdle();
    return recorder->take();
  }
  // Writes a session straight into the local store, without a sign-in, as if the program had been
  // restarted. With withUser false there are tokens but no user record, which a session check must
  // not accept.
  void storeSession(bool withUser) {
    test::await(local->saveTokens("t", "c", "placeholder", "s"));
    if (withUser) test::await(local->cacheUser(UserModel::fromJson(fixtures::userJson())));
  }

  // Members are destroyed in reverse order, so the recorder goes before the holder it observes,
  // and the backend goes last. Keep this order when adding members.
  test::BackendFixture backend;
  std::shared_ptr<PreferencesStore> preferences = std::make_shared<InMemoryPreferencesStore>();
  std::shared_ptr<AuthLocalDataSourceImpl> local;
  std::shared_ptr<ProfileBloc> profileBloc;
  std::shared_ptr<ProfileService> profileService = std::make_shared<ProfileService>();
  std::shared_ptr<AuthBloc> bloc;
  std::optional<test::StateRecorder<AuthBloc>> recorder;
};

// An authentication store whose sign-out throws past the repository.
class ThrowingLogoutRepository : public AuthRepository {
 public:
  // Signing in and registering just return a failure here; the test that uses this class posts
  // neither event.
  QCoro::Task<Result<UserEntity>> login(QString, QString) override { co_return fail(UnknownFailure({})); }
  QCoro::Task<Result<UserEntity>> registerUser(QString, QString, QString, QString, std::optional<QString>, QString,
                                               QString) override {
    co_return fail(UnknownFailure({}));
  }
  QCoro::Task<Result<void>> requestPasswordReset(QString) override { co_return Result<void>(); }
  // Throws instead of returning a failed Result. The coroutine keeps the exception and rethrows it
  // to whoever awaits the task, so it reaches code that expects to look only at a Result.
  QCoro::Task<Result<void>> logout() override {
    throw std::runtime_error("store locked");
    // Never reached, but it makes this function a coroutine. Without it the exception would leave
    // at the call itself and not at the co_await.
    co_return Result<void>();
  }
  // Claims a live session while getCachedUser() finds nobody, the pair that ends a session check
  // in Unauthenticated.
  QCoro::Task<Result<bool>> isAuthenticated() override { co_return true; }
  QCoro::Task<Result<std::optional<UserEntity>>> getCachedUser() override { co_return std::nullopt; }
};

}  // namespace

// A stored session is restored from the cache alone: the id u1 comes from the record that
// storeSession() wrote.
void AuthBlocTest::startWithStoredSession() {
  SignIn s;
  s.storeSession(true);
  QCOMPARE(s.run(AuthCheckRequested{}), QStringList({"Loading(sessionCheck)", "Authenticated(u1)"}));
  QCOMPARE(s.backend.server.requests().size(), 0);  // no network call
}

// Differs from the test above only in the missing user record, so tokens by themselves do not sign
// anyone in.
void AuthBlocTest::startWithoutUserRecord() {
  SignIn s;
  s.storeSession(false);
  QCOMPARE(s.run(AuthCheckRequested{}), QStringList({"Loading(sessionCheck)", "Unauthenticated"}));
}

void AuthBlocTest::failedThenGoodSignIn() {
  SignIn s;
  auto& server = s.backend.server;
  // Queued replies are used up in order: the first attempt gets the 401 and the second gets the
  // user.
  server.enqueue("POST", kLoginPath, Reply::json({{"message", "Invalid email or password"}}, 401));
  server.enqueue("POST", kLoginPath, Reply::json({{"user", fixtures::userJson()}}));
  // A reply set with on() keeps answering, unlike a queued one.
  server.on("GET", "/api/user/profile", Reply::json(fixtures::profileJson()));
  QCOMPARE(s.run(AuthLoginRequested{"ada@example.com", "bad"}),
           QStringList({"Loading(login)", "Error(Invalid email or password)"}));
  QCOMPARE(s.run(AuthLoginRequested{"ada@example.com", "good"}), QStringList({"Loading(login)", "Authenticated(u1)"}));
  // Index 1 is the second request, so this shows that the retry sent the new password.
  QVERIFY(server.requestsTo(kLoginPath).at(1).json()["password"] == "good");
  // Signing in asks for the profile, which is fetched and published.
  QVERIFY(test::waitUntil([&] { return s.profileService->currentProfile().has_value(); }));
  // run() waits for the sign-in holder only, so the profile may still be on its way when it
  // returns. The wait above makes this dereference valid.
  QCOMPARE(s.profileService->currentProfile()->id, QStringLiteral("u1"));
  QCOMPARE(server.countTo("/api/user/profile"), 1);
}

void AuthBlocTest::identicalFailuresShowOnce() {
  SignIn s;
  // The body has no message, so the 401 shows the fallback text "Unauthorized access"; in
  // failedThenGoodSignIn the server's own message is shown.
  s.backend.server.on("POST", kLoginPath, Reply::json({}, 401));
  // Both handlers run side by side; each equal state is emitted once.
  s.bloc->add(AuthLoginRequested{"a@b.c", "x"});
  // Posted without waiting for the first. With run() the first attempt would end in its error, and
  // the second would then show "Loading(login)" and the error again.
  s.bloc->add(AuthLoginRequested{"a@b.c", "x"});
  s.recorder->waitIdle();
  QCOMPARE(s.recorder->take(), QStringList({"Loading(login)", "Error(Unauthorized access)"}));
  QCOMPARE(s.backend.server.countTo(kLoginPath), 2);
}

// A demand for a second factor arrives as an ordinary reply that has an id and a twoFactor block
// but no user. It ends as an error whose text is built from both: id u1 and type EMAIL.
void AuthBlocTest::twoFactorDemandShownUnchanged() {
  SignIn s;
  s.backend.server.on("POST", kLoginPath,
                      Reply::json({{"id", "u1"}, {"twoFactor", {{"enabled", true}, {"type", "EMAIL"}}}}));
  QCOMPARE(s.run(AuthLoginRequested{"a@b.c", "x"}),
           QStringList({"Loading(login)", "Error(2FA required for user u1 with type EMAIL)"}));
}

// Registering signs the user in without a separate login request. The country is typed as "de" and
// sent as "DE", and the referral code goes out under "ref". The body is compared as text, so the
// order of the keys counts too.
void AuthBlocTest::registrationSignsIn() {
  SignIn s;
  s.backend.server.on("POST", "/api/auth/register", Reply::json({{"user", fixtures::userJson()}}));
  QCOMPARE(s.run(AuthRegisterRequested{"Ada", "Lovelace", "ada@example.com", "pw", QStringLiteral("REF1"), "de",
                                       "+4915550100"}),
           QStringList({"Loading(registration)", "Authenticated(u1)"}));
  // All seven fields reach the request.
  QCOMPARE(QString::fromStdString(s.backend.server.requestsTo("/api/auth/register").at(0).json().dump()),
           QStringLiteral(R"({"firstName":"Ada","lastName":"Lovelace","email":"ada@example.com","password":"pw",)"
                          R"("ref":"REF1","country":"DE","phone":"+4915550100"})"));
  // The profile is requested in the background after the sign-in, so the count is polled. Only the
  // request matters here, not its outcome.
  QVERIFY(test::waitUntil([&] { return s.backend.server.countTo("/api/user/profile") == 1; }));
}

// The first request succeeds and the second meets a 500 without a message. The address in
// ResetSent comes from the event, as the reply does not contain it.
void AuthBlocTest::passwordResetSent() {
  SignIn s;
  s.backend.server.enqueue("POST", "/api/auth/reset", Reply::json({{"message", "sent"}}));
  s.backend.server.enqueue("POST", "/api/auth/reset", Reply::json({}, 500));
  QCOMPARE(s.run(AuthForgotPasswordRequested{"ada@example.com"}),
           QStringList({"Loading(forgotPassword)", "ResetSent(ada@example.com)"}));
  QCOMPARE(s.run(AuthForgotPasswordRequested{"ada@example.com"}),
           QStringList({"Loading(forgotPassword)", "Error(Internal server error)"}));
}

// Signing out has to work offline: the server refuses the connection, yet the user ends up signed
// out. The last session check proves that the stored session is gone too, and not just the state
// in memory.
void AuthBlocTest::signOutWithBackendDown() {
  SignIn s(test::BackendFixture::refusedUrl());
  s.storeSession(true);
  QCOMPARE(s.run(AuthCheckRequested{}), QStringList({"Loading(sessionCheck)", "Authenticated(u1)"}));
  QCOMPARE(s.run(AuthLogoutRequested{}), QStringList({"Loading(logout)", "Unauthenticated"}));
  QCOMPARE(s.run(AuthCheckRequested{}), QStringList({"Loading(sessionCheck)", "Unauthenticated"}));
}

// An exception during sign-out must still end in Unauthenticated, not in an error and not in a
// holder stuck in Loading(logout).
void AuthBlocTest::signOutSurvivesAThrowingStore() {
  auto repository = std::make_shared<ThrowingLogoutRepository>();
  // The profile service is null, as no step of this test signs a user in.
  auto bloc = makeStateHolder<AuthBloc>(
      std::make_shared<LoginUseCase>(repository), std::make_shared<RegisterUseCase>(repository),
      std::make_shared<LogoutUseCase>(repository), std::make_shared<GetCachedUserUseCase>(repository),
      std::make_shared<CheckAuthStatusUseCase>(repository), std::make_shared<ForgotPasswordUseCase>(repository),
      nullptr);
  test::StateRecorder<AuthBloc> recorder(*bloc, describe);
  bloc->add(AuthCheckRequested{});  // tokens but no user record
  bloc->add(AuthLogoutRequested{});
  recorder.waitIdle();
  QCOMPARE(recorder.take(),
           QStringList({"Loading(sessionCheck)", "Unauthenticated", "Loading(logout)", "Unauthenticated"}));
}

// Sign-in methods that are not offered answer with a fixed error and send no request.
void AuthBlocTest::unavailableSignInMethods() {
  SignIn s;
  QCOMPARE(s.run(AuthGoogleLoginRequested{}),
           QStringList({"Error(Google sign-in is unavailable on this desktop platform.)"}));
  // The first attempt went to the error without a Loading state, so the second error equals the
  // current state and is dropped. A Loading state in between would make it show again.
  QCOMPARE(s.run(AuthGoogleLoginRequested{}), QStringList());  // the same error is not shown again
  QCOMPARE(s.run(AuthTwoFactorRequested{}),
           QStringList({"Loading(login)", "Error(2FA verification not implemented yet)"}));
  QCOMPARE(s.backend.server.requests().size(), 0);
}

// An updated user replaces the current one only in the Authenticated state. Before that the event
// is dropped, so it cannot sign anyone in.
void AuthBlocTest::userUpdatedOnlyWhileSignedIn() {
  SignIn s;
  UserEntity renamed = UserModel::fromJson(fixtures::userJson());
  // describe() prints only the id, so the id has to change for the list to tell the new user from
  // the old.
  renamed.id = QStringLiteral("u2");
  QCOMPARE(s.run(AuthUserUpdated{renamed}), QStringList());
  s.storeSession(true);
  // The result is ignored: this run brings the holder to Authenticated and empties the recorder
  // for the comparison below.
  s.run(AuthCheckRequested{});
  QCOMPARE(s.run(AuthUserUpdated{renamed}), QStringList({"Authenticated(u2)"}));
}

// Kinds that pass their message on have two rows, one with a text and one with an empty text that
// falls back to a fixed sentence. The other kinds have a single row whose message must not show up
// in the result.
void AuthBlocTest::failureTexts_data() {
  QTest::addColumn<int>("kind");
  QTest::addColumn<QString>("message");
  QTest::addColumn<QString>("expected");
  using K = Failure::Kind;
  // The kind is stored as an int, and failureTexts() fetches it as an int and casts it back; both
  // sides must use the same column type.
  const auto row = [](const char* name, K kind, const char* message, const char* expected) {
    QTest::newRow(name) << int(kind) << QString(message) << QString(expected);
  };
  row("network", K::Network, "No route", "No route");
  row("network empty", K::Network, "", "Network error. Please check your internet connection.");
  row("server", K::Server, "DB down", "DB down");
  row("server empty", K::Server, "", "Server error occurred.");
  row("auth", K::Auth, "Bad password", "Bad password");
  row("auth empty", K::Auth, "", "Authentication failed.");
  row("validation", K::Validation, "Email is required", "Email is required");
  row("validation empty", K::Validation, "", "Invalid input provided.");
  row("unauthorized keeps no message", K::Unauthorized, "Token expired", "Unauthorized access. Please login again.");
  row("forbidden", K::Forbidden, "x", "Access denied.");
  row("not found", K::NotFound, "x", "Resource not found.");
  row("cache", K::Cache, "x", "Local storage error occurred.");
  row("timeout", K::Timeout, "x", "Request timeout. Please try again.");
  row("connection", K::Connection, "Offline", "Offline");
  row("connection empty", K::Connection, "", "Cannot reach Quovana Dezivoz. Check your connection and try again.");
  row("unknown", K::Unknown, "x", "An unexpected error occurred.");
}

// Runs once for each row above. messageFor() is static, so no holder or backend is needed.
void AuthBlocTest::failureTexts() {
  QFETCH(int, kind);
  QFETCH(QString, message);
  QFETCH(QString, expected);
  QCOMPARE(AuthBloc::messageFor(Failure(Failure::Kind(kind), message)), expected);
}

void AuthBlocTest::registeredOnceAndKept() {
  test::BackendFixture backend;
  ServiceRegistry r;
  r.registerEagerSingleton<PreferencesStore>([] { return std::make_shared<InMemoryPreferencesStore>(); });
  r.registerEagerSingleton<SecureStore>([&] { return backend.secure; });
  r.registerEagerSingleton<ApiClient>([&] { return backend.api; });
  registerProfileFeature(r);
  registerAuth(r);
  QCOMPARE(r.lifetimeOf(typeid(AuthBloc)), std::optional(ServiceRegistry::Lifetime::lazySingleton));
  const auto bloc = r.get<AuthBloc>();
  // Compares the shared pointers, so both lookups must return the very same object and not just an
  // equal one.
  QCOMPARE(r.get<AuthBloc>(), bloc);
  // Building the holder must not start a session check by itself; it stays in its initial state
  // until an event arrives.
  QVERIFY(std::holds_alternative<AuthInitial>(bloc->state()));

  // An AuthBloc registered before stays.
  ServiceRegistry again;
  // Puts the holder from the first registry in place beforehand. If registerAuth() replaced the
  // entry, the pointer comparison below would fail.
  again.registerLazySingleton<AuthBloc>([&] { return bloc; });
  registerAuth(again);
  QCOMPARE(again.get<AuthBloc>(), bloc);
}
