#include "features/auth/auth_repository_test.h"

#include <QFile>
#include <QHash>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "core/network/running_task.h"
#include "core/storage/encrypted_file_store.h"
#include "core/storage/file_preferences_store.h"
#include "core/storage/in_memory_key_provider.h"
#include "core/storage/in_memory_preferences_store.h"
#include "features/auth/auth_fixtures.h"
#include "features/auth/auth_paths.h"
#include "features/auth/auth_registrations.h"
#include "features/auth/backend_fixture.h"
#include "features/auth/data/datasources/auth_local_data_source_impl.h"
#include "features/auth/data/repositories/auth_repository_impl.h"
#include "features/auth/domain/usecases/check_auth_status_usecase.h"
#include "features/auth/domain/usecases/forgot_password_usecase.h"
#include "features/auth/domain/usecases/get_cached_user_usecase.h"
#include "features/auth/domain/usecases/login_usecase.h"
#include "features/auth/domain/usecases/login_with_google_usecase.h"
#include "features/auth/domain/usecases/logout_usecase.h"
#include "features/auth/domain/usecases/register_usecase.h"
#include "injection/service_registry.h"
#include "support/hostile_input.h"

using namespace qv;
using backend::Reply;

namespace {

// The authentication layer over one backend and a pair of stores.
struct Auth {
  explicit Auth(std::shared_ptr<SecureStore> secure = std::make_shared<InMemorySecureStore>(),
                std::shared_ptr<PreferencesStore> prefs = std::make_shared<InMemoryPreferencesStore>(),
                const QString& baseUrl = {})
      : backend(secure, baseUrl), preferences(std::move(prefs)) {
    remote = std::make_shared<AuthRemoteDataSourceImpl>(backend.api, backend.clock);
    local = std::make_shared<AuthLocalDataSourceImpl>(backend.secure, preferences);
    repository = std::make_shared<AuthRepositoryImpl>(remote, local);
  }
  QHash<QString, QString>& secureValues() { return static_cast<InMemorySecureStore&>(*backend.secure).values(); }

  test::BackendFixture backend;
  std::shared_ptr<PreferencesStore> preferences;
  std::shared_ptr<AuthRemoteDataSourceImpl> remote;
  std::shared_ptr<AuthLocalDataSourceImpl> local;
  std::shared_ptr<AuthRepositoryImpl> repository;
};

// "ok <id> <role>" for a user, "<Kind>: <message>" for a failure.
QString outcome(const Result<UserEntity>& result) {
  if (result) return QStringLiteral("ok %1 %2").arg(result->id, result->role.value_or("none"));
  static const QHash<Failure::Kind, QString> names = {
      {Failure::Kind::Auth, "Auth"},       {Failure::Kind::Server, "Server"},
      {Failure::Kind::Network, "Network"}, {Failure::Kind::Validation, "Validation"},
      {Failure::Kind::Cache, "Cache"},     {Failure::Kind::Unauthorized, "Unauthorized"}};
  return names.value(result.error().kind(), "Other") + QStringLiteral(": ") + result.error().message();
}

Json cookies(const QString& token, std::optional<QString> sessionId = QStringLiteral("sid"),
             std::optional<QString> csrf = QStringLiteral("csrf")) {
  return Json{
      {"accessToken", json::toStd(token)}, {"sessionId", json::orNull(sessionId)}, {"csrfToken", json::orNull(csrf)}};
}

bool signedIn(const Result<bool>& r) {
  return r && *r;
}
bool signedOut(const Result<bool>& r) {
  return r && !*r;
}

const QString kToken42 = fixtures::token(R"({"sub":{"id":"42","role":2}})");

}  // namespace

void AuthRepositoryTest::loginAnswers_data() {
  QTest::addColumn<int>("status");
  QTest::addColumn<QString>("answer");
  QTest::addColumn<QString>("expected");
  const auto text = [](const Json& j) { return QString::fromStdString(j.dump()); };
  const Json user = fixtures::userJson();
  QTest::newRow("two-factor") << 200 << text({{"id", "u1"}, {"twoFactor", {{"enabled", true}, {"type", "EMAIL"}}}})
                              << "Auth: 2FA required for user u1 with type EMAIL";
  QTest::newRow("two-factor without names")
      << 200 << text({{"twoFactor", {{"enabled", true}}}}) << "Auth: 2FA required for user null with type null";
  QTest::newRow("two-factor off") << 200 << text({{"twoFactor", {{"enabled", false}}}, {"user", user}}) << "ok u1 2";
  QTest::newRow("cookies and message") << 200 << text({{"cookies", cookies(kToken42)}, {"message", "Signed in"}})
                                       << "ok 42 2";
  QTest::newRow("cookies without message")
      << 200 << text({{"cookies", cookies(kToken42)}, {"user", user}}) << "ok u1 2";
  QTest::newRow("cookies without message or user") << 200 << text({{"cookies", cookies(kToken42)}})
                                                   << "Server: Login failed: Unexpected response format from login API";
  QTest::newRow("user object") << 200 << text({{"user", user}}) << "ok u1 2";
  QTest::newRow("user not an object") << 200 << text({{"user", "u1"}}) << "Server: Unexpected error during login";
  QTest::newRow("answer not an object") << 200 << "\"welcome\""
                                        << "Server: Unexpected error during login";
  QTest::newRow("claims of length 4n+1")
      << 200
      << text({{"cookies", cookies(fixtures::token(R"({"userId":"ab"})").replace(".sig", "A.sig"))}, {"message", "m"}})
      << "ok unknown 0";
  QTest::newRow("claims with userId only")
      << 200 << text({{"cookies", cookies(fixtures::token(R"({"userId":"7"})"))}, {"message", "m"}}) << "ok 7 0";
  QTest::newRow("numeric id claim") << 200
                                    << text(
                                           {{"cookies", cookies(fixtures::token(R"({"userId":7})"))}, {"message", "m"}})
                                    << "Server: Unexpected error during login";
  QTest::newRow("cookies without token") << 200 << text({{"cookies", {{"sessionId", "s"}}}, {"message", "m"}})
                                         << "Server: Unexpected error during login";
  QTest::newRow("status 201") << 201 << text({{"user", user}}) << "Server: Login failed";
  QTest::newRow("401 with message") << 401 << text({{"message", "Invalid email or password"}})
                                    << "Auth: Invalid email or password";
  QTest::newRow("401 without message") << 401 << "{}"
                                       << "Auth: Unauthorized access";
  QTest::newRow("403") << 403 << "{}"
                       << "Auth: Access forbidden";
  QTest::newRow("400") << 400 << text({{"message", "Email is required"}}) << "Validation: Email is required";
  QTest::newRow("404") << 404 << "{}"
                       << "Server: Login failed: Resource not found";
  QTest::newRow("500") << 500 << "{}"
                       << "Server: Internal server error";
  QTest::newRow("answer too large") << 200 << QString(17 * 1024 * 1024, ' ')
                                    << "Server: Login failed: The server's answer was too large";
  QTest::newRow("answer nested too deeply") << 200 << QString(300, '[') + QString(300, ']')
                                            << "Server: Login failed: The server's answer was nested too deeply";
}

void AuthRepositoryTest::loginAnswers() {
  QFETCH(int, status);
  QFETCH(QString, answer);
  QFETCH(QString, expected);
  Auth auth;
  auth.backend.server.on("POST", kLoginPath, test::jsonText(status, answer));
  QCOMPARE(outcome(test::await(auth.repository->login("ada@example.com", "pw"))), expected);
  const Json sent = auth.backend.server.requestsTo(kLoginPath).at(0).json();
  QVERIFY(sent == (Json{{"email", "ada@example.com"}, {"password", "pw"}}));
  // A failed sign-in stores nothing.
  if (!expected.startsWith("ok")) {
    QVERIFY(auth.secureValues().isEmpty());
    QVERIFY(!auth.preferences->containsKey("user_data"));
  }
}

void AuthRepositoryTest::cookieLoginStoresTheSession() {
  Auth auth;
  auth.backend.server.on("POST", kLoginPath, Reply::json({{"cookies", cookies(kToken42)}, {"message", "ok"}}));
  const auto user = test::await(auth.repository->login("ada@example.com", "pw"));
  QVERIFY(user);
  QCOMPARE(user->email, QStringLiteral("ada@example.com"));
  QCOMPARE(user->firstName, QStringLiteral("User"));
  QCOMPARE(user->lastName, QString());
  QCOMPARE(user->createdAt, auth.backend.clock.now());
  const auto& v = auth.secureValues();
  QCOMPARE(v.value("access_token"), kToken42);
  QCOMPARE(v.value("refresh_token"), QStringLiteral("placeholder"));
  QCOMPARE(v.value("session_id"), QStringLiteral("sid"));
  QCOMPARE(v.value("csrf_token"), QStringLiteral("csrf"));
  QVERIFY(auth.preferences->getString("user_data"));
  QVERIFY(signedIn(test::await(auth.repository->isAuthenticated())));

  // The next request carries the stored session.
  auth.backend.server.on("POST", "/api/auth/reset", Reply::json({{"message", "sent"}}));
  QVERIFY(test::await(auth.repository->requestPasswordReset("ada@example.com")));
  QCOMPARE(auth.backend.server.requestsTo("/api/auth/reset").at(0).header("authorization"),
           "Bearer " + kToken42.toUtf8());

  // Without a session id or CSRF token, empty texts are stored.
  auth.backend.server.on("POST", kLoginPath,
                         Reply::json({{"cookies", cookies(kToken42, std::nullopt, std::nullopt)}, {"message", "ok"}}));
  QVERIFY(test::await(auth.repository->login("ada@example.com", "pw")));
  QCOMPARE(v.value("session_id", "absent"), QString());
  QCOMPARE(v.value("csrf_token", "absent"), QString());
  QVERIFY(signedIn(test::await(auth.repository->isAuthenticated())));
}

void AuthRepositoryTest::loginGivesUpAfterEightSeconds() {
  Auth auth;
  auth.backend.server.on("POST", kLoginPath, Reply::json({{"user", fixtures::userJson()}}).after(60'000));
  test::RunningTask<Result<UserEntity>> login(auth.repository->login("ada@example.com", "pw"));
  QVERIFY(auth.backend.server.waitForRequests(1, 5000, kLoginPath));
  QVERIFY(!login.advanceUntil(auth.backend.clock, 100, 7'800));
  QVERIFY(login.advanceUntil(auth.backend.clock, 100, 400));
  QCOMPARE(outcome(*login.value()), QStringLiteral("Network: Connection timeout"));
}

namespace {

// An HTTP server that answers every request with `body` one byte every 5 ms and
// counts the bytes it wrote, so a test moves its clock only after bytes went out.
class DrippingServer : public QObject {
 public:
  explicit DrippingServer(QByteArray body) : body_(std::move(body)) {
    server_.listen(QHostAddress::LocalHost);
    connect(&server_, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* socket = server_.nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
      }
    });
  }
  QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()); }
  qint64 written() const { return written_; }

 private:
  void answer(QTcpSocket* socket) {
    QByteArray& request = received_[socket];
    request += socket->readAll();
    if (!request.contains("\r\n\r\n") || socket->property("answering").toBool()) return;
    socket->setProperty("answering", true);
    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                  QByteArray::number(body_.size()) + "\r\nConnection: close\r\n\r\n");
    auto* drip = new QTimer(socket);
    connect(drip, &QTimer::timeout, socket, [this, socket, drip, sent = qsizetype(0)]() mutable {
      if (sent >= body_.size()) {
        drip->stop();
        return;
      }
      socket->write(body_.constData() + sent++, 1);
      ++written_;
    });
    drip->start(5);
  }

  QByteArray body_;
  QTcpServer server_;
  QHash<QTcpSocket*, QByteArray> received_;
  qint64 written_ = 0;
};

}  // namespace

// A server sending one byte at a time restarts the receive limit with every byte;
// the sign-in's 8 s still end it at 8 s.
void AuthRepositoryTest::drippedLoginAnswerEndsAtEightSeconds() {
  const Json answer{{"user", fixtures::userJson()}, {"pad", std::string(4000, 'x')}};
  DrippingServer server(QByteArray::fromStdString(answer.dump()));
  Auth auth(std::make_shared<InMemorySecureStore>(), std::make_shared<InMemoryPreferencesStore>(), server.baseUrl());
  test::RunningTask<Result<UserEntity>> login(auth.repository->login("ada@example.com", "pw"));
  for (int second = 1; second <= 8; ++second) {
    // Bytes arrive between any two seconds of the clock.
    const qint64 before = server.written();
    QTRY_VERIFY(server.written() > before + 2);
    QCoreApplication::processEvents();
    QVERIFY2(!login.done(), qPrintable(QStringLiteral("ended after %1 s").arg(second - 1)));
    auth.backend.clock.advance(1000);
  }
  QTRY_VERIFY(login.done());
  QCOMPARE(outcome(*login.value()), QStringLiteral("Network: Connection timeout"));
}

void AuthRepositoryTest::unreachableHost() {
  Auth auth(std::make_shared<InMemorySecureStore>(), std::make_shared<InMemoryPreferencesStore>(),
            test::BackendFixture::refusedUrl());
  const QString result = outcome(test::await(auth.repository->login("ada@example.com", "pw")));
  QVERIFY2(result.startsWith("Network: Cannot reach "), qPrintable(result));
}

void AuthRepositoryTest::registrationBody_data() {
  QTest::addColumn<QString>("ref");  // "-" for none
  QTest::addColumn<QString>("country");
  QTest::addColumn<QString>("phone");
  QTest::addColumn<QString>("extraKeys");
  QTest::newRow("nothing optional") << "-"
                                    << ""
                                    << ""
                                    << "";
  QTest::newRow("all given") << "R1"
                             << "gb"
                             << "+447700900123"
                             << R"("ref":"R1","country":"GB","phone":"+447700900123")";
  QTest::newRow("country only") << "-"
                                << "us"
                                << ""
                                << R"("country":"US")";
}

void AuthRepositoryTest::registrationBody() {
  QFETCH(QString, ref);
  QFETCH(QString, country);
  QFETCH(QString, phone);
  QFETCH(QString, extraKeys);
  Auth auth;
  auth.backend.server.on("POST", kRegisterPath, Reply::json({{"user", fixtures::userJson()}}));
  const std::optional<QString> referral = ref == "-" ? std::nullopt : std::optional(ref);
  QVERIFY(
      test::await(auth.repository->registerUser("Ada", "Lovelace", "ada@example.com", "pw", referral, country, phone)));
  QString expected = R"({"firstName":"Ada","lastName":"Lovelace","email":"ada@example.com","password":"pw")";
  if (!extraKeys.isEmpty()) expected += "," + extraKeys;
  expected += "}";
  QCOMPARE(QString::fromStdString(auth.backend.server.requestsTo(kRegisterPath).at(0).json().dump()), expected);
}

void AuthRepositoryTest::registrationAnswers_data() {
  QTest::addColumn<int>("status");
  QTest::addColumn<QString>("answer");
  QTest::addColumn<QString>("expected");
  const auto text = [](const Json& j) { return QString::fromStdString(j.dump()); };
  QTest::newRow("cookies without message") << 200 << text({{"cookies", cookies(kToken42)}}) << "ok 42 2 Ada Lovelace";
  QTest::newRow("user") << 200 << text({{"user", fixtures::userJson()}}) << "ok u1 2 Ada Lovelace";
  QTest::newRow("message only") << 200 << text({{"message", "Check your inbox"}}) << "Server: Check your inbox";
  QTest::newRow("empty answer") << 200 << "{}"
                                << "Server: Registration completed but no account was returned";
  QTest::newRow("status 201") << 201 << "{}"
                              << "Server: Registration failed";
  QTest::newRow("403") << 403 << "{}"
                       << "Server: Registration failed: Access forbidden";
  QTest::newRow("422") << 422 << text({{"message", "Email taken"}, {"errors", {{"email", "taken"}}}})
                       << "Validation: Email taken";
  QTest::newRow("broken user") << 200 << text({{"user", {{"id", "u1"}}}})
                               << "Server: Unexpected error during registration";
}

void AuthRepositoryTest::registrationAnswers() {
  QFETCH(int, status);
  QFETCH(QString, answer);
  QFETCH(QString, expected);
  Auth auth;
  auth.backend.server.on("POST", kRegisterPath, test::jsonText(status, answer));
  const auto result =
      test::await(auth.repository->registerUser("Ada", "Lovelace", "ada@example.com", "pw", {}, "", ""));
  QString got = outcome(result);
  if (result) got += QStringLiteral(" %1 %2").arg(result->firstName, result->lastName);
  QCOMPARE(got, expected);
  if (status == 422) QVERIFY(result.error().errors() && result.error().errors()->contains("email"));
}

void AuthRepositoryTest::passwordReset() {
  Auth auth;
  auto& server = auth.backend.server;
  server.on("POST", "/api/auth/reset", Reply::json({{"message", "sent"}}));
  QVERIFY(test::await(auth.repository->requestPasswordReset("ada@example.com")));
  QVERIFY(server.requestsTo("/api/auth/reset").at(0).json() == (Json{{"email", "ada@example.com"}}));

  server.enqueue("POST", "/api/auth/reset", Reply::json({{"message", "Bad email"}, {"errors", {{"email", "x"}}}}, 422));
  auto invalid = test::await(auth.repository->requestPasswordReset("x"));
  QVERIFY(!invalid && invalid.error().kind() == Failure::Kind::Validation && invalid.error().errors());
  QCOMPARE(invalid.error().message(), QStringLiteral("Bad email"));

  server.enqueue("POST", "/api/auth/reset", Reply::json({}, 500));
  auto down = test::await(auth.repository->requestPasswordReset("x"));
  QVERIFY(!down && down.error().kind() == Failure::Kind::Server);

  server.enqueue("POST", "/api/auth/reset", Reply::json({}, 404));
  QCOMPARE(test::await(auth.repository->requestPasswordReset("x")).error().message(),
           QStringLiteral("Unexpected error during password reset request"));
}

void AuthRepositoryTest::logoutWithBackendDownClearsEverything() {
  Auth auth(std::make_shared<InMemorySecureStore>(), std::make_shared<InMemoryPreferencesStore>(),
            test::BackendFixture::refusedUrl());
  test::await(auth.local->saveTokens("t", "c", "placeholder", "s"));
  test::await(auth.local->cacheUser(UserModel::fromJson(fixtures::userJson())));
  auth.secureValues().insert("cached_profile_data", "{}");
  QVERIFY(test::await(auth.repository->logout()));
  for (auto key : {"access_token", "refresh_token", "session_id", "csrf_token"})
    QVERIFY(!auth.secureValues().contains(key));
  QVERIFY(!auth.preferences->containsKey("user_data"));
  QVERIFY(signedOut(test::await(auth.repository->isAuthenticated())));
  QCOMPARE(auth.remote->session(), AuthSession{});
}

void AuthRepositoryTest::userRecordKeepsNoSecretAndSurvivesRestart() {
  QTemporaryDir dir;
  // In a folder the stores create themselves, to check its mode too.
  const QString prefsPath = dir.filePath("data/preferences.json");
  const QString securePath = dir.filePath("data/secure_store.bin");
  const QString password = QStringLiteral("pw-Never-On-Disk-7");
  auto keys = std::make_shared<InMemoryKeyProvider>();
  UserEntity firstUser;
  {
    Auth auth(std::make_shared<EncryptedFileStore>(securePath, keys),
              std::make_shared<FilePreferencesStore>(prefsPath));
    // A user record with a two-factor secret, after a cookie-style sign-in left the tokens.
    auth.backend.server.enqueue(
        "POST", kLoginPath,
        Reply::json({{"cookies", cookies(kToken42, QStringLiteral("sid-5e1f0a"), QStringLiteral("csrf-9b7c2d"))},
                     {"message", "ok"}}));
    auth.backend.server.enqueue("POST", kLoginPath, Reply::json({{"user", fixtures::userJson()}}));
    QVERIFY(test::await(auth.repository->login("ada@example.com", password)));
    auto user = test::await(auth.repository->login("ada@example.com", password));
    QVERIFY(user && user->twoFactor && user->twoFactor->secret);
    firstUser = *user;

    // Neither file holds a secret in clear; both are the user's alone.
    const QByteArray tokenPart = kToken42.section(u'.', 1, 1).toUtf8();
    for (const QString& path : {prefsPath, securePath}) {
      QFile raw(path);
      QVERIFY(raw.open(QIODevice::ReadOnly));
      const QByteArray file = raw.readAll();
      if (path == prefsPath) QVERIFY(file.contains("user_data"));
      for (const QByteArray& secret : {password.toUtf8(), kToken42.toUtf8(), tokenPart, QByteArray("sid-5e1f0a"),
                                       QByteArray("csrf-9b7c2d"), QByteArray("S3CRET")}) {
        QVERIFY2(!file.contains(secret), qPrintable(path + ": " + secret));
      }
      QCOMPARE(test::fileMode(path), 0600);
    }
    QCOMPARE(test::fileMode(dir.filePath("data")), 0700);
    const Json record = json::parse(auth.preferences->getString("user_data")->toStdString());
    QVERIFY(record["twoFactor"].contains("secret") && record["twoFactor"]["secret"].is_null());
    QVERIFY(record["twoFactor"]["enabled"] == false);
  }
  // A second start of the app, on the same files.
  Auth restarted(std::make_shared<EncryptedFileStore>(securePath, keys),
                 std::make_shared<FilePreferencesStore>(prefsPath));
  QVERIFY(signedIn(test::await(restarted.repository->isAuthenticated())));
  auto cached = test::await(restarted.repository->getCachedUser());
  QVERIFY(cached && *cached);
  firstUser.twoFactor->secret.reset();
  QCOMPARE(**cached, firstUser);
  QCOMPARE(restarted.backend.server.requests().size(), 0);
}

void AuthRepositoryTest::signedInCheck() {
  Auth auth;
  test::await(auth.local->saveTokens("t", "", "placeholder", ""));
  QVERIFY(signedOut(test::await(auth.repository->isAuthenticated())));  // tokens without a user record
  QVERIFY(!*test::await(auth.repository->getCachedUser()));
  auth.preferences->setString("user_data", "not json");
  auto broken = test::await(auth.repository->isAuthenticated());
  QVERIFY(!broken && broken.error().kind() == Failure::Kind::Cache);
  QCOMPARE(broken.error().message(), QStringLiteral("Failed to get cached user"));
  Json noCreatedAt = fixtures::userJson();
  noCreatedAt.erase("createdAt");
  auth.preferences->setString("user_data", QString::fromStdString(noCreatedAt.dump()));
  QCOMPARE(test::await(auth.repository->getCachedUser()).error().message(),
           QStringLiteral("Failed to get cached user"));
  QCOMPARE(auth.backend.server.requests().size(), 0);
}

void AuthRepositoryTest::useCasesForward() {
  Auth auth;
  auth.backend.server.on("POST", kLoginPath, Reply::json({{"cookies", cookies(kToken42)}, {"message", "ok"}}));
  auth.backend.server.on("POST", kRegisterPath, Reply::json({{"user", fixtures::userJson()}}));
  auth.backend.server.on("POST", "/api/auth/reset", Reply::json({}));
  auth.backend.server.on("POST", "/api/auth/logout", Reply::json({}));
  QCOMPARE(test::await(LoginUseCase(auth.repository).call({"ada@example.com", "pw"}))->id, QStringLiteral("42"));
  QCOMPARE(*test::await(CheckAuthStatusUseCase(auth.repository).call({})), true);
  QCOMPARE((*test::await(GetCachedUserUseCase(auth.repository).call({})))->id, QStringLiteral("42"));
  QVERIFY(test::await(RegisterUseCase(auth.repository).call({"Ada", "L", "a@b.c", "pw", std::nullopt, "de", ""})));
  QVERIFY(auth.backend.server.requestsTo(kRegisterPath).at(0).json()["country"] == "DE");
  QVERIFY(test::await(ForgotPasswordUseCase(auth.repository).call({"a@b.c"})));
  QVERIFY(test::await(LogoutUseCase(auth.repository).call({})));
  QCOMPARE(auth.backend.server.countTo("/api/auth/logout"), 1);
  QCOMPARE(*test::await(CheckAuthStatusUseCase(auth.repository).call({})), false);
}

void AuthRegistrationTest::registersLazySingles() {
  test::BackendFixture backend;
  ServiceRegistry r;
  r.registerEagerSingleton<PreferencesStore>([] { return std::make_shared<InMemoryPreferencesStore>(); });
  r.registerEagerSingleton<SecureStore>([&] { return backend.secure; });
  r.registerEagerSingleton<ApiClient>([&] { return backend.api; });
  registerAuth(r);
  const auto repository = r.get<AuthRepository>();
  QVERIFY(dynamic_cast<AuthRepositoryImpl*>(repository.get()));
  QCOMPARE(r.get<AuthRepository>(), repository);
  QCOMPARE(r.get<LoginUseCase>(), r.get<LoginUseCase>());
  QVERIFY(dynamic_cast<AuthLocalDataSourceImpl*>(r.get<AuthLocalDataSource>().get()));
  QVERIFY(dynamic_cast<AuthRemoteDataSourceImpl*>(r.get<AuthRemoteDataSource>().get()));
  for (auto key : {std::type_index(typeid(AuthLocalDataSource)), std::type_index(typeid(AuthRemoteDataSource)),
                   std::type_index(typeid(AuthRepository)), std::type_index(typeid(LoginUseCase)),
                   std::type_index(typeid(RegisterUseCase)), std::type_index(typeid(LogoutUseCase)),
                   std::type_index(typeid(GetCachedUserUseCase)), std::type_index(typeid(CheckAuthStatusUseCase)),
                   std::type_index(typeid(ForgotPasswordUseCase)), std::type_index(typeid(LoginWithGoogleUseCase))}) {
    QCOMPARE(r.lifetimeOf(key), std::optional(ServiceRegistry::Lifetime::lazySingleton));
  }
}
