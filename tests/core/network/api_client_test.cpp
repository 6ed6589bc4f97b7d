#include "core/network/api_client_test.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTcpServer>
#include <QTest>

#include "backend/loopback_backend.h"
#include "core/config/app_config.h"
#include "core/errors/exceptions.h"
#include "core/network/api_client.h"
#include "core/network/end_exchanges.h"
#include "core/network/http_exchange.h"
#include "core/network/path_segment.h"
#include "core/network/plain_http_client.h"
#include "core/network/running_task.h"
#include "core/storage/in_memory_secure_store.h"
#include "core/time/clock.h"
#include "support/hostile_input.h"
#include "support/test_support.h"
#include "support/worker_gate.h"

using namespace qv;
using backend::LoopbackBackend;
using backend::RecordedRequest;
using backend::Reply;

namespace {

const QString kCannotReach = QStringLiteral("Cannot reach Quovana Dezivoz. Check your connection and try again.");
const QByteArrayList kSessionHeaders = {"authorization", "accesstoken", "x-csrf-token", "sessionid"};

using test::refusedUrl;

QString kindOf(std::exception_ptr error) {
  if (!error) return QStringLiteral("none");
  try {
    std::rethrow_exception(error);
  } catch (const AppException& e) {
    const std::type_info& t = typeid(e);
    if (t == typeid(BadRequestException)) return "BadRequest";
    if (t == typeid(UnauthorizedException)) return "Unauthorized";
    if (t == typeid(ForbiddenException)) return "Forbidden";
    if (t == typeid(NotFoundException)) return "NotFound";
    if (t == typeid(ValidationException)) return "Validation";
    if (t == typeid(ServerException)) return "Server";
    if (t == typeid(RequestRefusedException)) return "Refused";  // a ServerException to every caller
    if (t == typeid(NetworkException)) return "Network";
    return "OtherAppException";
  } catch (...) {
  }
  return QStringLiteral("foreign");
}

std::exception_ptr failureOf(QCoro::Task<ApiResponse>&& task) {
  try {
    test::await(std::move(task));
  } catch (...) {
    return std::current_exception();
  }
  return nullptr;
}

QString messageOf(std::exception_ptr error) {
  try {
    if (error) std::rethrow_exception(error);
  } catch (const AppException& e) {
    return e.message();
  } catch (...) {
  }
  return {};
}

bool carriesNoSessionHeader(const RecordedRequest& r) {
  for (const auto& h : kSessionHeaders) {
    if (r.hasHeader(h)) return false;
  }
  return true;
}

// Lets pending network work settle, so "nothing more arrived" means something.
void settle() {
  for (int i = 0; i < 20; ++i) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::msleep(2);
  }
}

}  // namespace

void ApiClientTest::init() {
  clock_ = std::make_unique<ManualClock>();
  primary_ = std::make_unique<LoopbackBackend>();
  fallback_ = std::make_unique<LoopbackBackend>();
  outside_ = std::make_unique<LoopbackBackend>();
  QVERIFY(primary_->start() && fallback_->start() && outside_->start());
  connection_ = std::make_shared<QNetworkAccessManager>();
  store_ = std::make_shared<InMemorySecureStore>();
  configure(primary_->baseUrl(), fallback_->baseUrl());
  makeClient();
}

void ApiClientTest::cleanup() {
  // Every exchange a test left running ends before the clock it is timed on goes:
  // one still waiting (a test that failed half-way) would wake in a later test.
  http::closeExchanges();
  const bool ended = test::waitUntil([&] { return !client_ || client_->requestsInFlight() == 0; });
  http::reopenExchanges();  // after a test that stopped them, whatever its outcome
  client_.reset();
  primary_.reset();
  fallback_.reset();
  outside_.reset();
  connection_.reset();
  clock_.reset();
  AppConfig::resetForTesting();
  QVERIFY2(ended, "a request of the test's client did not end");
}

void ApiClientTest::configure(const QString& base, const QString& fallback) {
  AppConfig::resetForTesting();
  AppConfig::initialize(
      test::writeTempConfig(Json{{"baseUrl", json::toStd(base)}, {"fallbackBaseUrl", json::toStd(fallback)}}));
}

void ApiClientTest::makeClient() {
  client_ = std::make_unique<ApiClient>(connection_, store_, *clock_);
  // The connect limit stays out of the way unless a test moves the clock that far.
  client_->setDefaultTimeouts(600'000, 30'000);
}

void ApiClientTest::sendsJsonAndReadsAnswers() {
  primary_->on("POST", "/api/echo", [](const RecordedRequest& r) {
    return Reply::json(r.json(), 201)
        .withHeader("Set-Cookie", "accessToken=a; Path=/")
        .withHeader("Set-Cookie", "sessionId=s");
  });
  auto echoed = test::await(client_->post("/api/echo", Json{{"amount", 5}, {"note", "héllo"}}));
  QCOMPARE(echoed.status, 201);
  QCOMPARE(echoed.data.dump(), (Json{{"amount", 5}, {"note", "héllo"}}).dump());
  QCOMPARE(echoed.headerValues("set-cookie"), QList<QByteArray>({"accessToken=a; Path=/", "sessionId=s"}));
  const auto sent = primary_->requestsTo("/api/echo").at(0);
  QCOMPARE(sent.header("content-type"), QByteArray("application/json"));
  QCOMPARE(sent.header("accept"), QByteArray("application/json"));

  primary_->on("GET", "/api/text", Reply::text("plain words"));
  QUrlQuery query;
  query.addQueryItem("symbols", "EURUSD,GBPUSD");
  RequestOptions options;
  options.headers = {{"Accept", "text/plain"}, {"Idempotency-Key", "k-1"}};
  auto text = test::await(client_->get("/api/text", query, options));
  QCOMPARE(text.data.dump(), Json("plain words").dump());
  QCOMPARE(text.rawBody, QByteArray("plain words"));
  const auto got = primary_->requestsTo("/api/text").at(0);
  QCOMPARE(got.query.queryItemValue("symbols"), QStringLiteral("EURUSD,GBPUSD"));
  QCOMPARE(got.header("accept"), QByteArray("text/plain"));
  QCOMPARE(got.header("idempotency-key"), QByteArray("k-1"));

  primary_->on("PUT", "/api/user/profile", Reply::empty(204));
  auto put = test::await(client_->put("/api/user/profile", Json{{"firstName", "Ada"}}));
  QCOMPARE(put.status, 204);
  QVERIFY(put.data.is_null());
  QCOMPARE(primary_->requestsTo("/api/user/profile").at(0).json().dump(), (Json{{"firstName", "Ada"}}).dump());

  primary_->on("DELETE", "/api/forex/orders/7", Reply::json(Json{{"ok", true}}));
  auto del = test::await(client_->del("/api/forex/orders/7"));
  QCOMPARE(del.data.dump(), (Json{{"ok", true}}).dump());
  QCOMPARE(primary_->requestsTo("/api/forex/orders/7").at(0).method, QByteArray("DELETE"));
}

void ApiClientTest::wholeAddressesPassThrough() {
  outside_->on("GET", "/v2/news", Reply::json(Json::array()));
  QUrlQuery query;
  query.addQueryItem("lang", "EN");
  auto r = test::await(client_->get(outside_->baseUrl() + "/v2/news?page=2", query));
  QCOMPARE(r.status, 200);
  const auto got = outside_->requestsTo("/v2/news").at(0);
  QCOMPARE(got.query.queryItemValue("page"), QStringLiteral("2"));
  QCOMPARE(got.query.queryItemValue("lang"), QStringLiteral("EN"));
  QCOMPARE(primary_->requests().size(), 0);
}

void ApiClientTest::sessionHeadersOnlyToTheBaseOrigin() {
  store_->values() = {
      {"access_token", "tok"}, {"csrf_token", "csrf"}, {"session_id", ""}, {"refresh_token", "placeholder"}};
  primary_->on("GET", "/api/user/profile", Reply::json(Json::object()));
  outside_->on("GET", "/v2/news", Reply::json(Json::object()));

  test::await(client_->get("/api/user/profile"));
  const auto mine = primary_->requestsTo("/api/user/profile").at(0);
  QCOMPARE(mine.header("authorization"), QByteArray("Bearer tok"));
  QCOMPARE(mine.header("accesstoken"), QByteArray("tok"));
  QCOMPARE(mine.header("x-csrf-token"), QByteArray("csrf"));
  // An empty session id is still present, as an empty header.
  QVERIFY(mine.hasHeader("sessionid"));
  QCOMPARE(mine.header("sessionid"), QByteArray());

  // The base origin written the same way reaches the same host: headers go with it.
  test::await(client_->get(primary_->baseUrl() + "/api/user/profile"));
  QCOMPARE(primary_->requestsTo("/api/user/profile").at(1).header("authorization"), QByteArray("Bearer tok"));

  test::await(client_->get(outside_->baseUrl() + "/v2/news"));
  QVERIFY(carriesNoSessionHeader(outside_->requestsTo("/v2/news").at(0)));

  // The store is read at every request: a sign-out counts at once.
  store_->values().clear();
  test::await(client_->get("/api/user/profile"));
  QVERIFY(carriesNoSessionHeader(primary_->requestsTo("/api/user/profile").at(2)));
}

void ApiClientTest::noStoredTokenNoSessionHeaders() {
  primary_->on("GET", "/api/settings", Reply::json(Json::object()));
  test::await(client_->get("/api/settings"));
  QVERIFY(carriesNoSessionHeader(primary_->requestsTo("/api/settings").at(0)));
}

void ApiClientTest::redirectsKeepHeadersOnlyOnTheBaseOrigin() {
  store_->values() = {{"access_token", "tok"}, {"csrf_token", "c"}, {"session_id", "s"}};
  primary_->on("GET", "/start", Reply::redirect("/same"));
  primary_->on("GET", "/same", Reply::redirect(outside_->baseUrl() + "/away", 307));
  outside_->on("GET", "/away", Reply::redirect(primary_->baseUrl() + "/back", 301));
  primary_->on("GET", "/back", Reply::json(Json{{"done", true}}));

  auto r = test::await(client_->get("/start"));
  QCOMPARE(r.data.dump(), (Json{{"done", true}}).dump());
  QCOMPARE(primary_->requestsTo("/same").at(0).header("authorization"), QByteArray("Bearer tok"));
  QVERIFY(carriesNoSessionHeader(outside_->requestsTo("/away").at(0)));
  // Once a hop left the base origin, the rest of the chain goes without them.
  QVERIFY(carriesNoSessionHeader(primary_->requestsTo("/back").at(0)));
}

void ApiClientTest::redirectLimitAndPostRedirects() {
  for (int i = 0; i < 6; ++i)
    primary_->on("GET", QStringLiteral("/r%1").arg(i), Reply::redirect(QStringLiteral("/r%1").arg(i + 1)));
  primary_->on("GET", "/r6", Reply::json(Json{{"end", 6}}));
  // Five hops are followed ...
  QCOMPARE(test::await(client_->get("/r1")).data.dump(), (Json{{"end", 6}}).dump());
  // ... a sixth is not.
  auto error = failureOf(client_->get("/r0"));
  QCOMPARE(kindOf(error), QStringLiteral("Network"));
  QCOMPARE(messageOf(error), QStringLiteral("Unexpected error occurred"));
  QCOMPARE(primary_->countTo("/r6"), 1);

  // A POST follows only "see other", as a GET without its body.
  primary_->on("POST", "/api/submit", Reply::redirect("/api/result", 303));
  primary_->on("GET", "/api/result", Reply::json(Json{{"ok", true}}));
  QCOMPARE(test::await(client_->post("/api/submit", Json{{"x", 1}})).data.dump(), (Json{{"ok", true}}).dump());
  QVERIFY(primary_->requestsTo("/api/result").at(0).body.isEmpty());
  primary_->on("POST", "/api/moved", Reply::redirect("/api/result", 307));
  error = failureOf(client_->post("/api/moved", Json{{"x", 1}}));
  QCOMPARE(kindOf(error), QStringLiteral("Server"));
  QCOMPARE(messageOf(error), QStringLiteral("Server error occurred"));
  QCOMPARE(primary_->countTo("/api/result"), 1);
}

void ApiClientTest::statusTable_data() {
  QTest::addColumn<int>("status");
  QTest::addColumn<QByteArray>("body");
  QTest::addColumn<bool>("isText");
  QTest::addColumn<QString>("kind");
  QTest::addColumn<QString>("message");
  // A 4xx answer: the server refused the request, so it was not carried out.
  QTest::addColumn<bool>("refused");

  QTest::newRow("400 own message") << 400 << QByteArray(R"({"message":"Email is required"})") << false << "BadRequest"
                                   << "Email is required" << true;
  QTest::newRow("400 fixed") << 400 << QByteArray("{}") << false << "BadRequest"
                             << "Bad request" << true;
  QTest::newRow("401 own message") << 401 << QByteArray(R"({"message":"Token expired"})") << false << "Unauthorized"
                                   << "Token expired" << true;
  QTest::newRow("401 empty message") << 401 << QByteArray(R"({"message":""})") << false << "Unauthorized"
                                     << "Unauthorized access" << true;
  QTest::newRow("403 fixed") << 403 << QByteArray(R"({"error":"nope"})") << false << "Forbidden"
                             << "Access forbidden" << true;
  QTest::newRow("404 plain text") << 404 << QByteArray("No such ticket") << true << "NotFound"
                                  << "No such ticket" << true;
  QTest::newRow("404 empty body") << 404 << QByteArray() << true << "NotFound"
                                  << "Resource not found" << true;
  QTest::newRow("409 own message") << 409 << QByteArray(R"({"message":"Duplicate order"})") << false << "Refused"
                                   << "Duplicate order" << true;
  QTest::newRow("422 fixed") << 422 << QByteArray("{}") << false << "Validation"
                             << "Validation failed" << true;
  QTest::newRow("429 fixed") << 429 << QByteArray("{}") << false << "Refused"
                             << "Server error occurred" << true;
  QTest::newRow("500 without message") << 500 << QByteArray(R"({"error":"boom"})") << false << "Server"
                                       << "Internal server error" << false;
  QTest::newRow("500 numeric message") << 500 << QByteArray(R"({"message":42})") << false << "Server"
                                       << "Internal server error" << false;
  QTest::newRow("502") << 502 << QByteArray("{}") << false << "Server"
                       << "Server error occurred" << false;
  QTest::newRow("503 plain text") << 503 << QByteArray("Down for maintenance") << true << "Server"
                                  << "Down for maintenance" << false;
  QTest::newRow("302 not followed (PUT)") << 302 << QByteArray() << true << "Server"
                                          << "Server error occurred" << false;
  QTest::newRow("400 numeric message") << 400 << QByteArray(R"({"message":7})") << false << "BadRequest"
                                       << "Bad request" << true;
}

void ApiClientTest::statusTable() {
  QFETCH(int, status);
  QFETCH(QByteArray, body);
  QFETCH(bool, isText);
  QFETCH(QString, kind);
  QFETCH(QString, message);
  QFETCH(bool, refused);
  Reply reply = isText ? Reply::text(body, status) : Reply::json(json::parse(body), status);
  primary_->on("PUT", "/api/thing", reply);
  auto error = failureOf(client_->put("/api/thing", Json::object()));
  QCOMPARE(kindOf(error), kind);
  QCOMPARE(messageOf(error), message);
  try {
    std::rethrow_exception(error);
  } catch (const AppException& e) {
    QVERIFY(!e.code().has_value());  // the status itself is not kept
    QCOMPARE(isRefusedByServer(e), refused);
    if (kind == u"Refused") QVERIFY(dynamic_cast<const ServerException*>(&e));
  }
  QVERIFY(!client_->failedOver());
}

void ApiClientTest::validationCarriesErrors() {
  const Json errors = {{"email", Json::array({"has already been taken"})}};
  primary_->enqueue("POST", "/api/auth/register",
                    Reply::json(Json{{"message", "Invalid input"}, {"errors", errors}}, 422));
  primary_->enqueue("POST", "/api/auth/register", Reply::json(Json{{"errors", Json::array({"x"})}}, 422));
  try {
    test::await(client_->post("/api/auth/register", Json::object()));
    QFAIL("no exception");
  } catch (const ValidationException& e) {
    QCOMPARE(e.message(), QStringLiteral("Invalid input"));
    QVERIFY(e.errors().has_value());
    QCOMPARE(e.errors()->dump(), errors.dump());
  }
  try {
    test::await(client_->post("/api/auth/register", Json::object()));
    QFAIL("no exception");
  } catch (const ValidationException& e) {
    QCOMPARE(e.message(), QStringLiteral("Validation failed"));
    QVERIFY(!e.errors().has_value());
  }
}

void ApiClientTest::transportFailures_data() {
  QTest::addColumn<QString>("how");
  QTest::addColumn<QString>("message");
  QTest::newRow("connection refused") << "refused" << kCannotReach;
  QTest::newRow("connection dropped") << "drop" << kCannotReach;
}

void ApiClientTest::transportFailures() {
  QFETCH(QString, how);
  QFETCH(QString, message);
  configure(how == "refused" ? refusedUrl() : primary_->baseUrl(), QString());
  makeClient();
  primary_->on("GET", "/api/x", Reply::dropConnection());
  auto error = failureOf(client_->get("/api/x"));
  QCOMPARE(kindOf(error), QStringLiteral("Network"));
  QCOMPARE(messageOf(error), message);
}

void ApiClientTest::badCertificateIsAnOrdinaryFailure() {
  if (!QSslSocket::supportsSsl()) QSKIP("no TLS backend");
  // A self-signed certificate nobody trusts.
  static const char kKey[] = R"(-----BEGIN PRIVATE KEY-----
MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgfo8Xt5BpfsshoC1F
n8H/HvkPhaE4vF4ilfToG3OGLD2hRANCAATUXVvi+MegkZYfV36QFYxwWywVTJ3p
APs6iOYI+At3Ay8Wc12mlldfA0FJ0votXuF3Rh875x6xDFR0LK5DnPVM
-----END PRIVATE KEY-----
)";
  static const char kCert[] = R"(-----BEGIN CERTIFICATE-----
MIIBfjCCASWgAwIBAgIUL97zvVfV6Qc18GwzZr+CmalWW5owCgYIKoZIzj0EAwIw
FDESMBAGA1UEAwwJMTI3LjAuMC4xMCAXDTI2MTIxNDE0NDYyM1oYDzIxMjYxMTIw
MTQ0NjIzWjAUMRIwEAYDVQQDDAkxMjcuMC4wLjEwWTATBgcqhkjOPQIBBggqhkjO
PQMBBwNCAATUXVvi+MegkZYfV36QFYxwWywVTJ3pAPs6iOYI+At3Ay8Wc12mlldf
A0FJ0votXuF3Rh875x6xDFR0LK5DnPVMo1MwUTAdBgNVHQ4EFgQUUWKGl8b5Jel9
x0/QyiO2ODfExj4wHwYDVR0jBBgwFoAUUWKGl8b5Jel9x0/QyiO2ODfExj4wDwYD
VR0TAQH/BAUwAwEB/zAKBggqhkjOPQQDAgNHADBEAiBDOzKJHkqUBUiSTORrjs8v
i8ho7hq7mc2nK3Iq4lK6kwIgMOrs4QlD+LuKuegIHgU0EfWdVjPUFlVqCfdPZ/cu
Yxg=
-----END CERTIFICATE-----
)";
  QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
  tls.setLocalCertificate(QSslCertificate(QByteArray(kCert)));
  tls.setPrivateKey(QSslKey(QByteArray(kKey), QSsl::Ec));
  QSslServer server;
  server.setSslConfiguration(tls);
  QVERIFY(server.listen(QHostAddress::LocalHost));
  store_->values() = {{"access_token", "tok"}};

  auto error = failureOf(client_->get(QStringLiteral("https://127.0.0.1:%1/api/x").arg(server.serverPort())));
  QCOMPARE(kindOf(error), QStringLiteral("Network"));
  QCOMPARE(messageOf(error), QStringLiteral("Unexpected error occurred"));
  // Not a reason to change hosts.
  QVERIFY(!client_->failedOver());
}

void ApiClientTest::unreadableStoreFailsTheRequest() {
  store_->failing = true;
  auto error = failureOf(client_->get("/api/x"));
  QCOMPARE(messageOf(error), QStringLiteral("Unexpected error occurred"));
  QCOMPARE(primary_->requests().size(), 0);
  QVERIFY(!client_->failedOver());
}

void ApiClientTest::perRequestTimeoutOverridesDefault() {
  configure(primary_->baseUrl(), QString());
  makeClient();
  primary_->on("POST", "/api/auth/login/flutter", Reply::json(Json::object()).after(60'000));

  RequestOptions quick;
  quick.sendTimeoutMs = 8'000;
  quick.receiveTimeoutMs = 8'000;
  const qint64 start = clock_->nowMs();
  test::RunningTask<ApiResponse> login(client_->post("/api/auth/login/flutter", Json::object(), quick));
  QVERIFY(primary_->waitForRequests(1));
  QVERIFY(login.stepClockUntil(*clock_, 250));
  const qint64 took = clock_->nowMs() - start;
  QVERIFY2(took >= 8'000 && took < 30'000, qPrintable(QString::number(took)));
  QCOMPARE(login.errorMessage(), QStringLiteral("Connection timeout"));

  // Without the option the 30 s default holds.
  const qint64 start2 = clock_->nowMs();
  test::RunningTask<ApiResponse> plain(client_->post("/api/auth/login/flutter", Json::object()));
  QVERIFY(primary_->waitForRequests(2));
  QVERIFY(plain.stepClockUntil(*clock_, 250));
  QVERIFY(clock_->nowMs() - start2 >= 30'000);
  QCOMPARE(plain.errorMessage(), QStringLiteral("Connection timeout"));
}

void ApiClientTest::timeoutSwitchesOnceToFallback() {
  primary_->on("GET", "/api/forex/accounts", Reply::json(Json::array()).after(60'000));
  fallback_->on("GET", "/api/forex/accounts", Reply::json(Json{{"from", "fallback"}}));
  store_->values() = {{"access_token", "tok"}};

  test::RunningTask<ApiResponse> task(client_->get("/api/forex/accounts"));
  QVERIFY(primary_->waitForRequests(1));
  QVERIFY(task.stepClockUntil(*clock_, 250, [&] { return client_->failedOver(); }));
  QVERIFY(test::waitUntil([&] { return task.done(); }));
  QVERIFY(task.value().has_value());
  QCOMPARE(task.value()->data.dump(), (Json{{"from", "fallback"}}).dump());
  QCOMPARE(AppConfig::baseUrl(), fallback_->baseUrl());
  QCOMPARE(AppConfig::wsBaseUrl(), fallback_->wsBaseUrl());
  QCOMPARE(client_->baseUrl(), fallback_->baseUrl());
  // The retry reads the session headers again, for the new base origin.
  QCOMPARE(fallback_->requestsTo("/api/forex/accounts").at(0).header("authorization"), QByteArray("Bearer tok"));
  QCOMPARE(primary_->countTo("/api/forex/accounts"), 1);
  QCOMPARE(fallback_->countTo("/api/forex/accounts"), 1);

  // Later relative requests go to the fallback host.
  fallback_->on("GET", "/api/settings", Reply::json(Json::object()));
  test::await(client_->get("/api/settings"));
  QCOMPARE(fallback_->countTo("/api/settings"), 1);
}

void ApiClientTest::secondFailureGetsNoSecondSwitch() {
  configure(refusedUrl(), fallback_->baseUrl());
  makeClient();
  fallback_->on("GET", "/a", Reply::json(Json::object()));
  test::await(client_->get("/a"));
  QVERIFY(client_->failedOver());

  fallback_->on("GET", "/b", Reply::json(Json::object()).after(60'000));
  test::RunningTask<ApiResponse> task(client_->get("/b"));
  QVERIFY(fallback_->waitForRequests(1, 5000, "/b"));
  QVERIFY(task.stepClockUntil(*clock_, 250));
  QCOMPARE(task.errorMessage(), QStringLiteral("Connection timeout"));
  settle();
  QCOMPARE(fallback_->countTo("/b"), 1);
  QCOMPARE(AppConfig::baseUrl(), fallback_->baseUrl());
}

void ApiClientTest::noFallbackOrSameFallbackDoesNotSwitch_data() {
  QTest::addColumn<bool>("sameAsBase");
  QTest::newRow("empty fallback") << false;
  QTest::newRow("fallback equal to base") << true;
}

void ApiClientTest::noFallbackOrSameFallbackDoesNotSwitch() {
  QFETCH(bool, sameAsBase);
  const QString base = refusedUrl();
  configure(base, sameAsBase ? base : QString());
  makeClient();
  auto error = failureOf(client_->post("/api/auth/login/flutter", Json::object()));
  QCOMPARE(messageOf(error), kCannotReach);
  QVERIFY(!client_->failedOver());
  QCOMPARE(AppConfig::baseUrl(), base);
}

void ApiClientTest::resendOnlyWhatIsSafe_data() {
  QTest::addColumn<QByteArray>("method");
  QTest::addColumn<QByteArray>("body");
  QTest::addColumn<bool>("headerKey");
  QTest::addColumn<QString>("failure");
  QTest::addColumn<QString>("firstError");  // empty: resent and answered by the fallback

  QTest::newRow("POST, receive time-out") << QByteArray("POST") << QByteArray(R"({"amount":5})") << false << "receive"
                                          << "Connection timeout";
  QTest::newRow("PUT, receive time-out") << QByteArray("PUT") << QByteArray(R"({"firstName":"A"})") << false
                                         << "receive"
                                         << "Connection timeout";
  QTest::newRow("POST with body key, receive time-out")
      << QByteArray("POST") << QByteArray(R"({"idempotencyKey":"k"})") << false << "receive"
      << "";
  QTest::newRow("DELETE with header key, receive time-out") << QByteArray("DELETE") << QByteArray() << true << "receive"
                                                            << "";
  QTest::newRow("GET, receive time-out") << QByteArray("GET") << QByteArray() << false << "receive"
                                         << "";
  QTest::newRow("POST, dropped after sending")
      << QByteArray("POST") << QByteArray(R"({"amount":5})") << false << "drop" << kCannotReach;
  QTest::newRow("POST, connection refused") << QByteArray("POST") << QByteArray(R"({"amount":5})") << false << "refused"
                                            << "";
  QTest::newRow("POST, connect time-out") << QByteArray("POST") << QByteArray(R"({"amount":5})") << false << "connect"
                                          << "";
}

void ApiClientTest::resendOnlyWhatIsSafe() {
  QFETCH(QByteArray, method);
  QFETCH(QByteArray, body);
  QFETCH(bool, headerKey);
  QFETCH(QString, failure);
  QFETCH(QString, firstError);
  const QString path = "/api/finance/deposit";
  if (failure == "refused") {
    configure(refusedUrl(), fallback_->baseUrl());
    makeClient();
  }
  primary_->on(method, path, failure == "drop" ? Reply::dropConnection() : Reply::json(Json::object()).after(60'000));
  fallback_->on(method, path, Reply::json(Json{{"from", "fallback"}}));

  RequestOptions options;
  if (headerKey) options.headers = {{"Idempotency-Key", "key-1"}};
  const std::optional<Json> json = body.isEmpty() ? std::nullopt : std::optional<Json>(json::parse(body));
  auto start = [&]() -> QCoro::Task<ApiResponse> {
    if (method == "GET") return client_->get(path, {}, options);
    if (method == "PUT") return client_->put(path, *json, options);
    if (method == "DELETE") return client_->del(path, json, options);
    return client_->post(path, json, options);
  };
  test::RunningTask<ApiResponse> task(start());
  if (failure == "connect") clock_->advance(600'000);
  if (failure == "receive") {
    QVERIFY(primary_->waitForRequests(1, 5000, path));
    QVERIFY(task.stepClockUntil(*clock_, 250, [&] { return client_->failedOver(); }));
  }
  QVERIFY(test::waitUntil([&] { return task.done(); }));
  settle();

  // The host switch happens whether or not the request is sent again.
  QVERIFY(client_->failedOver());
  QCOMPARE(AppConfig::baseUrl(), fallback_->baseUrl());
  if (firstError.isEmpty()) {
    QVERIFY2(task.value().has_value(), qPrintable(task.errorMessage()));
    QCOMPARE(task.value()->data.dump(), (Json{{"from", "fallback"}}).dump());
    QCOMPARE(fallback_->countTo(path), 1);
  } else {
    QCOMPARE(task.errorMessage(), firstError);
    QCOMPARE(fallback_->countTo(path), 0);
  }
}

void ApiClientTest::refusedResendLeavesTheFirstSendOpen_data() {
  QTest::addColumn<QByteArray>("method");
  QTest::addColumn<QString>("failure");
  QTest::addColumn<int>("status");  // the fallback host's answer to the resend
  QTest::addColumn<bool>("open");   // else the refusal reaches the caller as it came

  // The main host may have carried the request out: its key is known there.
  QTest::newRow("POST with its key, receive time-out, 409") << QByteArray("POST") << "receive" << 409 << true;
  QTest::newRow("POST with its key, receive time-out, 400") << QByteArray("POST") << "receive" << 400 << true;
  QTest::newRow("DELETE with its key, receive time-out, 404") << QByteArray("DELETE") << "receive" << 404 << true;
  QTest::newRow("POST with its key, receive time-out, 401") << QByteArray("POST") << "receive" << 401 << false;
  // The main host never had it: the refusal is the request's own.
  QTest::newRow("POST with its key, connection refused, 409") << QByteArray("POST") << "refused" << 409 << false;
  QTest::newRow("GET, receive time-out, 404") << QByteArray("GET") << "receive" << 404 << false;
}

void ApiClientTest::refusedResendLeavesTheFirstSendOpen() {
  QFETCH(QByteArray, method);
  QFETCH(QString, failure);
  QFETCH(int, status);
  QFETCH(bool, open);
  const QString path = "/api/forex/trade/order";
  if (failure == "refused") {
    configure(refusedUrl(), fallback_->baseUrl());
    makeClient();
  }
  primary_->on(method, path, Reply::json(Json{{"positionId", "p-1"}}).after(60'000));
  fallback_->on(method, path, Reply::json(Json{{"message", "Duplicate request"}}, status));

  RequestOptions options;
  if (method == "DELETE") options.headers = {{"Idempotency-Key", "key-1"}};
  auto start = [&]() -> QCoro::Task<ApiResponse> {
    if (method == "GET") return client_->get(path);
    if (method == "DELETE") return client_->del(path, std::nullopt, options);
    return client_->post(path, Json{{"idempotencyKey", "key-1"}});
  };
  test::RunningTask<ApiResponse> task(start());
  if (failure == "receive") {
    QVERIFY(primary_->waitForRequests(1, 5000, path));
    QVERIFY(task.stepClockUntil(*clock_, 250, [&] { return client_->failedOver(); }));
  }
  QVERIFY(test::waitUntil([&] { return task.done(); }));
  settle();
  QCOMPARE(fallback_->countTo(path), 1);
  QCOMPARE(task.errorMessage(), QStringLiteral("Duplicate request"));
  bool unknown = false;
  bool refused = false;
  try {
    std::rethrow_exception(task.error());
  } catch (const ResendRefusedException&) {
    unknown = true;
  } catch (const AppException& e) {
    refused = isRefusedByServer(e);
  }
  QCOMPARE(unknown, open);
  QCOMPARE(refused, !open);
}

void ApiClientTest::sentOnceRequestsArriveOnce_data() {
  QTest::addColumn<QString>("failure");
  QTest::addColumn<int>("atPrimary");   // copies the main host received
  QTest::addColumn<int>("atFallback");  // copies the fallback host received
  QTest::addColumn<QString>("error");   // empty: answered by the fallback host

  // It may have been acted on: it goes nowhere again, though it carries a key.
  QTest::newRow("answer after the receive limit") << "receive" << 1 << 0 << "Connection timeout";
  QTest::newRow("connection dropped after the body was read") << "drop" << 1 << 0 << kCannotReach;
  // It never reached a server: the fallback host gets its first copy.
  QTest::newRow("connection refused") << "refused" << 0 << 1 << "";
}

// A withdrawal posted with a key the backend may not know: the main host takes it
// and the answer is lost. Neither the client's failover nor the HTTP stack's own
// retry on a new connection sends a second copy, which such a backend would file.
void ApiClientTest::sentOnceRequestsArriveOnce() {
  QFETCH(QString, failure);
  QFETCH(int, atPrimary);
  QFETCH(int, atFallback);
  QFETCH(QString, error);
  const QString path = "/api/forex/account/live-1/withdraw";
  if (failure == "refused") {
    configure(refusedUrl(), fallback_->baseUrl());
    makeClient();
  }
  primary_->on("POST", path,
               failure == "drop" ? Reply::dropConnection() : Reply::json(Json{{"success", true}}).after(60'000));
  fallback_->on("POST", path, Reply::json(Json{{"from", "fallback"}}));

  RequestOptions options;
  options.headers = {{"Idempotency-Key", "withdraw-1"}};
  options.sendOnce = true;
  test::RunningTask<ApiResponse> task(client_->post(path, Json{{"amount", 100}}, options));
  if (failure == "receive") {
    QVERIFY(primary_->waitForRequests(1, 5000, path));
    QVERIFY(task.stepClockUntil(*clock_, 250, [&] { return client_->failedOver(); }));
  }
  QVERIFY(test::waitUntil([&] { return task.done(); }));
  settle();

  QCOMPARE(primary_->countTo(path), atPrimary);
  QCOMPARE(fallback_->countTo(path), atFallback);
  // The host switch happens whether or not the request goes again.
  QVERIFY(client_->failedOver());
  if (error.isEmpty()) {
    QVERIFY2(task.value().has_value(), qPrintable(task.errorMessage()));
    QCOMPARE(task.value()->data.dump(), (Json{{"from", "fallback"}}).dump());
  } else {
    QCOMPARE(task.errorMessage(), error);
  }
}

void ApiClientTest::concurrentFailuresSwitchOnce() {
  configure(refusedUrl(), fallback_->baseUrl());
  makeClient();
  fallback_->on("GET", "/api/a", Reply::json(Json::object()));
  fallback_->on("GET", "/api/b", Reply::json(Json::object()));
  test::RunningTask<ApiResponse> a(client_->get("/api/a"));
  test::RunningTask<ApiResponse> b(client_->get("/api/b"));
  QVERIFY(test::waitUntil([&] { return a.done() && b.done(); }));
  settle();
  QCOMPARE(int(a.value().has_value()) + int(b.value().has_value()), 1);
  QCOMPARE(a.value().has_value() ? b.errorMessage() : a.errorMessage(), kCannotReach);
  QCOMPARE(fallback_->requests().size(), 1);
}

void ApiClientTest::outsideFailuresNeverSwitch_data() {
  QTest::addColumn<bool>("timesOut");  // else the connection is refused
  QTest::newRow("receive time-out") << true;
  QTest::newRow("connection refused") << false;
}

void ApiClientTest::outsideFailuresNeverSwitch() {
  QFETCH(bool, timesOut);
  const QString base = primary_->baseUrl();
  const QString address = (timesOut ? outside_->baseUrl() : refusedUrl()) + QStringLiteral("/data/v2/news/");
  outside_->on("GET", "/data/v2/news/", Reply::json(Json::object()).after(60'000));

  test::RunningTask<ApiResponse> task(client_->get(address));
  if (timesOut) {
    QVERIFY(outside_->waitForRequests(1));
    QVERIFY(task.stepClockUntil(*clock_, 250));
  } else {
    QVERIFY(test::waitUntil([&] { return task.done(); }));
  }
  QCOMPARE(task.errorMessage(), timesOut ? QStringLiteral("Connection timeout") : kCannotReach);
  settle();
  QVERIFY(!client_->failedOver());
  QCOMPARE(client_->baseUrl(), base);
  QCOMPARE(AppConfig::baseUrl(), base);
  QCOMPARE(fallback_->requests().size(), 0);

  // The backend's own failure still switches, once.
  primary_->on("GET", "/api/settings", Reply::json(Json::object()).after(60'000));
  fallback_->on("GET", "/api/settings", Reply::json(Json::object()));
  test::RunningTask<ApiResponse> backendCall(client_->get("/api/settings"));
  QVERIFY(primary_->waitForRequests(1, 5000, "/api/settings"));
  QVERIFY(backendCall.stepClockUntil(*clock_, 250, [&] { return client_->failedOver(); }));
  QVERIFY(test::waitUntil([&] { return backendCall.done(); }));
  QVERIFY(backendCall.value().has_value());
  QVERIFY(client_->failedOver());
  QCOMPARE(AppConfig::baseUrl(), fallback_->baseUrl());
}

void ApiClientTest::wholeAddressOfTheBackendStillSwitches() {
  configure(refusedUrl(), fallback_->baseUrl());
  makeClient();
  fallback_->on("GET", "/api/forex/accounts", Reply::json(Json::array()));
  // A whole address of the backend's origin is the backend's request; it keeps its
  // host on the retry, so it still fails, but later requests go to the fallback.
  auto error = failureOf(client_->get(AppConfig::baseUrl() + QStringLiteral("/api/forex/accounts")));
  QCOMPARE(messageOf(error), kCannotReach);
  QVERIFY(client_->failedOver());
  QCOMPARE(AppConfig::baseUrl(), fallback_->baseUrl());
}

void ApiClientTest::multipartUpload() {
  store_->values() = {{"access_token", "tok"}};
  primary_->on("POST", "/api/user/kyc/application", Reply::json(Json{{"status", "PENDING"}}));
  const QByteArray image("\x89PNG\r\n\x1a\n-bytes-", 15);
  auto r = test::await(client_->postMultipart(
      "/api/user/kyc/application", {{"level", "2", {}, {}}, {"document", image, "id card.png", "image/png"}}));
  QCOMPARE(r.data.dump(), (Json{{"status", "PENDING"}}).dump());
  const auto got = primary_->requestsTo("/api/user/kyc/application").at(0);
  QVERIFY(got.header("content-type").startsWith("multipart/form-data; boundary="));
  QCOMPARE(got.header("authorization"), QByteArray("Bearer tok"));
  QVERIFY(got.body.contains("Content-Disposition: form-data; name=\"level\"\r\n\r\n2\r\n"));
  QVERIFY(got.body.contains("name=\"document\"; filename=\"id card.png\"\r\nContent-Type: image/png\r\n\r\n" + image));
}

// Names go into quoted header parameters: quotes and backslashes are escaped, line
// breaks become blanks and the other control characters are dropped.
void ApiClientTest::multipartNamesCannotBendTheHeader() {
  primary_->on("POST", "/api/upload", Reply::json(Json::object()));
  const QString name = QString::fromUtf8("a\"b\\c\r\nd\te\0f\x1fg\x7fh é.png", 23);
  test::await(client_->postMultipart("/api/upload", {{"doc\tx", "v", name, {}}}));
  const QByteArray body = primary_->requestsTo("/api/upload").at(0).body;
  QVERIFY(
      body.contains("Content-Disposition: form-data; name=\"docx\"; filename=\"a\\\"b\\\\c  defgh \xc3\xa9.png\"\r\n"));
}

// Answers no record may see: each fails with a clear FormatException, and the
// client (and the process) goes on serving the next request.
void ApiClientTest::hostileAnswersAreRefused_data() {
  QTest::addColumn<QByteArray>("body");
  QTest::addColumn<int>("status");
  QTest::addColumn<QString>("message");
  const QByteArray deep = test::nestedJson(100'000, R"({"data":[{"id":"a","x":)", "}]}");
  QTest::newRow("nested 100,000 levels") << deep << 200 << "The server's answer was nested too deeply";
  QTest::newRow("nested, as a failure status") << deep << 500 << "The server's answer was nested too deeply";
  QTest::newRow("20 MB") << QByteArray(20 * 1024 * 1024, ' ') << 200 << "The server's answer was too large";
  // Past the size read on a worker thread: the same refusals reach the caller.
  QTest::newRow("nested, past the worker size")
      << deep + QByteArray(300 * 1024, ' ') << 200 << "The server's answer was nested too deeply";
  const QString tooMany = QStringLiteral("The server's answer held too many items");
  QTest::newRow("a million items") << test::listOfItems(1'000'000, "0", R"({"data":)", "}") << 200 << tooMany;
  QByteArray members = test::listOfItems(1'000'000, R"("a":1)");
  members.front() = '{';
  members.back() = '}';
  QTest::newRow("a million members") << members << 200 << tooMany;
  QTest::newRow("one item past the cap") << test::listOfItems(50'001, "{}") << 200 << tooMany;
  QTest::newRow("a million items, as a failure status") << test::listOfItems(1'000'000, "0") << 500 << tooMany;
}

void ApiClientTest::hostileAnswersAreRefused() {
  QFETCH(QByteArray, body);
  QFETCH(int, status);
  QFETCH(QString, message);
  primary_->enqueue("GET", "/api/forex/account", Reply::text(body, status));
  const auto error = failureOf(client_->get("/api/forex/account"));
  QVERIFY_THROWS_EXCEPTION(FormatException, std::rethrow_exception(error));
  QCOMPARE(messageOf(error), message);
  // 256 levels still read, and so do lists and objects of the most entries allowed.
  primary_->on("GET", "/api/forex/account", Reply::text(test::nestedJson(255, R"({"a":)", "}")));
  QCOMPARE(test::await(client_->get("/api/forex/account")).data["a"].is_array(), true);
  primary_->on("GET", "/api/forex/account", Reply::text(test::listOfItems(50'000, R"([0,0])", R"({"a":)", "}")));
  QCOMPARE(test::await(client_->get("/api/forex/account")).data["a"].size(), 50'000u);
}

// What an answer reads as (its data, or its failure's kind and message), whether
// it is read on the interface thread or, past a size, on a worker thread: the same
// answer padded with blanks past that size must read the same.
void ApiClientTest::largeAnswersReadAsSmallOnes_data() {
  QTest::addColumn<QByteArray>("body");
  QTest::addColumn<int>("status");
  QTest::newRow("list") << QByteArray(R"([{"id":"p1","lots":"0.1"},{"id":"p2","lots":null},5])") << 200;
  QTest::newRow("object") << QByteArray(R"({"data":[{"id":"p1"}],"total":1.0})") << 200;
  QTest::newRow("not JSON") << QByteArray("<html>busy</html>") << 200;
  QTest::newRow("cut off") << QByteArray(R"({"data":[{"id":"p1")") << 200;
  QTest::newRow("NaN") << QByteArray(R"({"data":[NaN]})") << 200;
  QTest::newRow("error with a message") << QByteArray(R"({"message":"Account locked"})") << 403;
  QTest::newRow("validation") << QByteArray(R"({"message":"Bad","errors":{"lots":["too small"]}})") << 422;
  QTest::newRow("error without JSON") << QByteArray("<html>down</html>") << 502;
}

void ApiClientTest::largeAnswersReadAsSmallOnes() {
  QFETCH(QByteArray, body);
  QFETCH(int, status);
  const auto outcome = [this](const QByteArray& answer, int code) -> QString {
    primary_->enqueue("GET", "/api/forex/account", Reply::text(answer, code));
    const auto error = failureOf(client_->get("/api/forex/account"));
    // A text answer's message is its text: compared without the padding.
    if (error) return QStringLiteral("failure %1: %2").arg(kindOf(error), messageOf(error).trimmed());
    primary_->enqueue("GET", "/api/forex/account", Reply::text(answer, code));
    const ApiResponse response = test::await(client_->get("/api/forex/account"));
    if (response.data.is_string()) return QStringLiteral("text %1").arg(json::toQString(response.data).trimmed());
    return QStringLiteral("json %1").arg(json::toQString(response.data.dump()));
  };
  const QString small = outcome(body, status);
  const QString large = outcome(body + QByteArray(300 * 1024, ' '), status);
  QCOMPARE(large, small);
  QVERIFY(!small.isEmpty());
}

// A large answer is copied into memory made ready on a worker thread. The reply
// and its connection object may go while that memory is on its way.
void ApiClientTest::connectionGoneWhileALargeAnswerIsTaken() {
  const QByteArray body = R"({"data":")" + QByteArray(600 * 1024, 'x') + R"("})";
  primary_->on("GET", "/api/large", Reply::text(body));
  const ApiResponse whole = test::await(client_->get("/api/large"));
  QCOMPARE(whole.rawBody, body);

  auto connection = std::make_unique<QNetworkAccessManager>();
  bool answered = false;
  QObject::connect(connection.get(), &QNetworkAccessManager::finished, [&answered] { answered = true; });
  http::Request request;
  request.url = QUrl(primary_->baseUrl() + QStringLiteral("/api/large"));
  request.timeouts = {600'000, 0, 30'000, 600'000};
  std::optional<test::RunningTask<http::Outcome>> call;
  {
    test::WorkerGate gate;  // the memory cannot be made ready until the gate opens
    call.emplace(http::exchange(*connection, *clock_, std::move(request)));
    QTRY_VERIFY(answered);
    QTRY_VERIFY(!connection->findChildren<QNetworkReply*>().isEmpty());
    // The exchange resumes on a turn after the reply finished (already posted), then
    // waits for the memory.
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    QVERIFY(!call->done());
    connection.reset();
  }
  QTRY_VERIFY(call->done());
  QVERIFY(!call->error());
  QCOMPARE(call->value()->failure, http::Failure::cancelled);
  QVERIFY(call->value()->body.isEmpty());
}

void ApiClientTest::drippedAnswerEndsAtTheOverallDeadline_data() {
  QTest::addColumn<qint64>("connectMs");
  QTest::addColumn<qint64>("receiveMs");
  QTest::addColumn<qint64>("totalMs");
  QTest::addColumn<qint64>("endsAfterMs");
  // 0: not set by the request. The client's defaults are 10 s to connect, 15 s to receive.
  QTest::newRow("no own limit: the defaults' sum") << qint64(0) << qint64(0) << qint64(0) << qint64(25'000);
  QTest::newRow("an own limit bounds the whole") << qint64(0) << qint64(20'000) << qint64(0) << qint64(20'000);
  QTest::newRow("the largest own limit") << qint64(10'000) << qint64(30'000) << qint64(0) << qint64(30'000);
  QTest::newRow("an own overall deadline") << qint64(10'000) << qint64(30'000) << qint64(40'000) << qint64(40'000);
}

// The receive limit restarts with every byte; the overall deadline does not.
void ApiClientTest::drippedAnswerEndsAtTheOverallDeadline() {
  QFETCH(qint64, connectMs);
  QFETCH(qint64, receiveMs);
  QFETCH(qint64, totalMs);
  QFETCH(qint64, endsAfterMs);
  configure(primary_->baseUrl(), QString());  // no fallback host to switch to
  makeClient();
  client_->setDefaultTimeouts(10'000, 15'000);
  primary_->on("GET", "/api/drip", Reply::json(Json{{"pad", std::string(2000, 'x')}}).dripped(100));
  RequestOptions options;
  if (connectMs) options.connectTimeoutMs = connectMs;
  if (receiveMs) options.receiveTimeoutMs = receiveMs;
  if (totalMs) options.totalTimeoutMs = totalMs;
  const qint64 start = clock_->nowMs();
  test::RunningTask<ApiResponse> request(client_->get("/api/drip", {}, options));
  QVERIFY(primary_->waitForRequests(1));
  // 5 s of clock per 150 ms of real time: a byte arrives between any two steps.
  for (int step = 0; step < 20; ++step) {
    QTest::qWait(150);
    if (request.done()) break;
    clock_->advance(5'000);
  }
  QVERIFY(request.done());
  QCOMPARE(clock_->nowMs() - start, endsAfterMs);
  QVERIFY_THROWS_EXCEPTION(NetworkException, std::rethrow_exception(request.error()));
  QCOMPARE(request.errorMessage(), QStringLiteral("Connection timeout"));
}

void ApiClientTest::errorAnswersHandedBackOnRequest_data() {
  QTest::addColumn<int>("status");
  QTest::addColumn<QByteArray>("body");
  QTest::addColumn<bool>("isText");
  QTest::addColumn<QString>("data");

  QTest::newRow("404 with a message") << 404 << QByteArray(R"({"message":"No author"})") << false
                                      << R"({"message":"No author"})";
  QTest::newRow("500 plain text") << 500 << QByteArray("Database down") << true << R"("Database down")";
  QTest::newRow("422 with errors") << 422 << QByteArray(R"({"errors":{"a":1}})") << false << R"({"errors":{"a":1}})";
  QTest::newRow("502 empty body") << 502 << QByteArray() << true << "null";
  QTest::newRow("204 success") << 204 << QByteArray() << true << "null";
  QTest::newRow("200 array") << 200 << QByteArray("[1,2]") << false << "[1,2]";
}

void ApiClientTest::errorAnswersHandedBackOnRequest() {
  QFETCH(int, status);
  QFETCH(QByteArray, body);
  QFETCH(bool, isText);
  QFETCH(QString, data);
  primary_->on("GET", "/api/blog/thing", isText ? Reply::text(body, status) : Reply::json(json::parse(body), status));
  store_->values() = {{"access_token", "tok"}, {"session_id", "s-1"}};
  RequestOptions options;
  options.returnErrorAnswers = true;
  const ApiResponse answer = test::await(client_->get("/api/blog/thing", {}, options));
  QCOMPARE(answer.status, status);
  QCOMPARE(QString::fromStdString(answer.data.dump()), data);
  QCOMPARE(answer.rawBody, body);
  // The session headers go with it as with any request.
  const auto sent = primary_->requestsTo("/api/blog/thing").at(0);
  QCOMPARE(sent.header("authorization"), QByteArray("Bearer tok"));
  QCOMPARE(sent.header("sessionid"), QByteArray("s-1"));
  // Without the option the same answer fails as before (2xx aside).
  auto error = failureOf(client_->get("/api/blog/thing"));
  QCOMPARE(error == nullptr, status >= 200 && status <= 299);
  QVERIFY(!client_->failedOver());
}

void ApiClientTest::errorAnswersOptionKeepsFailuresAndFailover() {
  RequestOptions options;
  options.returnErrorAnswers = true;

  // A time-out still moves to the fallback host once, whose error answer comes back.
  primary_->on("GET", "/api/blog/author", Reply::json(Json::object()).after(60'000));
  fallback_->on("GET", "/api/blog/author", Reply::json(Json{{"message", "Not an author"}}, 404));
  test::RunningTask<ApiResponse> task(client_->get("/api/blog/author", {}, options));
  QVERIFY(primary_->waitForRequests(1, 5000, "/api/blog/author"));
  QVERIFY(task.stepClockUntil(*clock_, 250, [&] { return client_->failedOver(); }));
  QVERIFY(test::waitUntil([&] { return task.done(); }));
  QVERIFY(task.value().has_value());
  QCOMPARE(task.value()->status, 404);
  QCOMPARE(task.value()->data.dump(), (Json{{"message", "Not an author"}}).dump());
  QCOMPARE(fallback_->countTo("/api/blog/author"), 1);

  // A transport failure still throws, with the usual text.
  fallback_->on("GET", "/api/dropped", Reply::dropConnection());
  auto dropped = failureOf(client_->get("/api/dropped", {}, options));
  QCOMPARE(kindOf(dropped), QStringLiteral("Network"));
  QCOMPARE(messageOf(dropped), kCannotReach);
}

// An id is percent-encoded into its segment, but "." and ".." cannot be kept
// literal that way: QUrl and servers read "%2E%2E" as "..", which would move a
// cancel of trade ".." to another endpoint. Such requests are refused unsent;
// ids that merely hold dots go out as usual.
void ApiClientTest::dotIdsNeverLeaveTheirPath_data() {
  QTest::addColumn<QString>("id");
  QTest::addColumn<bool>("sent");
  QTest::newRow("dot") << "." << false;
  QTest::newRow("two dots") << ".." << false;
  QTest::newRow("three dots") << "..." << true;
  QTest::newRow("dots inside") << "a..b" << true;
  QTest::newRow("leading dot") << ".hidden" << true;
  QTest::newRow("slash then dots") << "a/.." << true;
}

void ApiClientTest::dotIdsNeverLeaveTheirPath() {
  QFETCH(QString, id);
  QFETCH(bool, sent);
  primary_->setFallback([](const backend::RecordedRequest&) { return Reply::json(Json::object()); });
  auto call =
      client_->post(QStringLiteral("/api/p2p/trade/") + pathSegment(id) + QStringLiteral("/cancel"), Json::object());
  if (sent) {
    test::await(std::move(call));
    QCOMPARE(primary_->requests().size(), 1);
    return;
  }
  auto error = failureOf(std::move(call));
  QCOMPARE(kindOf(error), QStringLiteral("BadRequest"));
  QCOMPARE(messageOf(error), QStringLiteral("Invalid request address"));
  QVERIFY(primary_->requests().isEmpty());
  QVERIFY(!client_->failedOver());
}

// Hundreds of requests still waiting for their answers when the program exits, on
// two connection objects whose owners are already gone (the callers' waits are all
// that holds them): ending the exchanges resumes every caller at once with a
// failure, and the connection objects, with their network threads, go with them.
void ApiClientTest::exitEndsEveryRequestInFlight() {
  primary_->on("GET", "/slow", Reply::json(Json{{"ok", true}}).after(60'000));
  auto connection = std::make_shared<QNetworkAccessManager>();
  auto plainConnection = std::make_shared<QNetworkAccessManager>();
  const std::weak_ptr<QNetworkAccessManager> apiHeld = connection;
  const std::weak_ptr<QNetworkAccessManager> plainHeld = plainConnection;
  auto client = std::make_unique<ApiClient>(connection, store_, *clock_);
  auto plain = std::make_unique<PlainHttpClient>(plainConnection, *clock_);
  std::vector<std::unique_ptr<test::RunningTask<ApiResponse>>> calls;
  std::vector<std::unique_ptr<test::RunningTask<PlainHttpResponse>>> plainCalls;
  for (int i = 0; i < 300; ++i) {
    calls.push_back(std::make_unique<test::RunningTask<ApiResponse>>(client->get(QStringLiteral("/slow"))));
  }
  const QUrl slow(primary_->baseUrl() + QStringLiteral("/slow"));
  for (int i = 0; i < 40; ++i) {
    plainCalls.push_back(std::make_unique<test::RunningTask<PlainHttpResponse>>(plain->get(slow)));
  }
  // Both connections are talking to the server, the rest of their requests queued.
  QVERIFY(primary_->waitForRequests(8, 10'000, QStringLiteral("/slow")));
  QCOMPARE(client->requestsInFlight(), 300);
  client.reset();
  plain.reset();
  connection.reset();
  plainConnection.reset();

  QCOMPARE(http::closeExchanges(), 340);
  for (const auto& call : calls) {
    QVERIFY(call->done());
    QCOMPARE(kindOf(call->error()), QStringLiteral("Network"));
    QCOMPARE(call->errorMessage(), QStringLiteral("Request cancelled"));
  }
  for (const auto& call : plainCalls) {
    QVERIFY(call->done());
    QVERIFY(call->error());
  }
  QVERIFY(apiHeld.expired());
  QVERIFY(plainHeld.expired());

  // Closed, a request asked for now ends at once, unsent; reopened, requests go out again.
  primary_->on("GET", "/fast", Reply::json(Json{{"ok", true}}));
  test::RunningTask<ApiResponse> late(client_->get(QStringLiteral("/fast")));
  QVERIFY(test::waitUntil([&] { return late.done(); }));
  QCOMPARE(late.errorMessage(), QStringLiteral("Request cancelled"));
  http::reopenExchanges();
  QCOMPARE(test::await(client_->get(QStringLiteral("/fast"))).status, 200);
  QCOMPARE(primary_->countTo(QStringLiteral("/fast")), 1);
}
