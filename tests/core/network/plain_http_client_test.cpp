/*
 * Checks PlainHttpClient, and the http::exchange function, over real loopback connections. Each
 * test starts its own server, registers the answers by method and path, sends a request and then
 * looks at both ends: what the caller got and what the server recorded. Requests that should
 * finish by themselves are awaited directly, while those that hang are held in a RunningTask so
 * that the test can act meanwhile. No state is shared between the tests.
 */
#include "core/network/plain_http_client_test.h"

#include <QNetworkAccessManager>
#include <QTest>

#include "backend/loopback_backend.h"
#include "core/errors/exceptions.h"
#include "core/json/wire_limits.h"
#include "core/network/http_exchange.h"
#include "core/network/plain_http_client.h"
#include "core/network/running_task.h"
#include "core/time/clock.h"
#include "support/test_support.h"

using namespace qv;
using backend::LoopbackBackend;
using backend::Reply;

void PlainHttpClientTest::answersEveryStatusWithCallerHeaders() {
  LoopbackBackend server;
  QVERIFY(server.start());
  server.on("GET", "/app-update.json", Reply::json(Json{{"build", 7}}));
  server.on("GET", "/api/forex/ticker", Reply::json(Json{{"message", "no"}}, 401));
  PlainHttpClient client;
  auto update = test::await(client.get(QUrl(server.baseUrl() + "/app-update.json"),
                                       {{"Cache-Control", "no-cache"}, {"Pragma", "no-cache"}}, 8'000));
  QCOMPARE(update.status, 200);
  QCOMPARE(json::parse(update.body).dump(), (Json{{"build", 7}}).dump());
  QCOMPARE(update.header("content-type"), QByteArray("application/json"));
  const auto sent = server.requestsTo("/app-update.json").at(0);
  QCOMPARE(sent.header("cache-control"), QByteArray("no-cache"));
  QCOMPARE(sent.header("pragma"), QByteArray("no-cache"));
  QVERIFY(!sent.hasHeader("authorization"));

  // A 401 comes back as an ordinary answer; were it thrown, test::await would throw here and fail
  // the test. This call also leaves out the headers and the time limit.
  auto denied = test::await(client.get(QUrl(server.baseUrl() + "/api/forex/ticker")));
  QCOMPARE(denied.status, 401);
}

void PlainHttpClientTest::wholeAnswerTimeLimit() {
  LoopbackBackend server;
  QVERIFY(server.start());
  // The answer is held back for 60'000 ms, far past the limit of 3'500, so only the time limit can
  // end this request.
  server.on("GET", "/api/forex/ticker", Reply::json(Json::array()).after(60'000));
  ManualClock clock;
  PlainHttpClient client(nullptr, clock);
  const qint64 start = clock.nowMs();
  test::RunningTask<PlainHttpResponse> poll(client.get(QUrl(server.baseUrl() + "/api/forex/ticker"), {}, 3'500));
  // The request has to be at the server before the clock moves, so that the time counted is spent
  // waiting for the answer.
  QVERIFY(server.waitForRequests(1));
  QVERIFY(poll.advanceUntil(clock, 100, 10'000));
  // advanceUntil looks at the task before each step of 100, so it stops with the clock at the
  // moment of failure: 35 steps, 3'500 ms. A limit that fired late would show up as a larger
  // difference.
  QCOMPARE(clock.nowMs() - start, 3'500);
  QVERIFY(poll.error());
  QVERIFY_THROWS_EXCEPTION(TimeoutException, std::rethrow_exception(poll.error()));
}

void PlainHttpClientTest::noAnswerIsANetworkFailure() {
  LoopbackBackend server;
  QVERIFY(server.start());
  server.on("GET", "/x", Reply::dropConnection());
  PlainHttpClient client;
  QVERIFY_THROWS_EXCEPTION(NetworkException, test::await(client.get(QUrl(server.baseUrl() + "/x"))));
}

void PlainHttpClientTest::credentialsStayOnTheirOrigin() {
  LoopbackBackend server;
  LoopbackBackend other;
  QVERIFY(server.start() && other.start());
  // The two servers listen on different ports of the same machine, and a different port is enough
  // to make another origin.
  server.on("GET", "/api/forex/ticker", Reply::redirect(other.baseUrl() + "/elsewhere"));
  other.on("GET", "/elsewhere", Reply::json(Json::array()));
  PlainHttpClient client;
  auto r = test::await(
      client.get(QUrl(server.baseUrl() + "/api/forex/ticker"),
                 {{"Authorization", "Bearer tok"}, {"accesstoken", "tok"}, {"Accept", "application/json"}}));
  QCOMPARE(r.status, 200);
  QCOMPARE(server.requestsTo("/api/forex/ticker").at(0).header("authorization"), QByteArray("Bearer tok"));
  const auto away = other.requestsTo("/elsewhere").at(0);
  // Both the standard header and the app's own accesstoken must be dropped on the way, while the
  // harmless Accept has to survive the redirect.
  QVERIFY(!away.hasHeader("authorization"));
  QVERIFY(!away.hasHeader("accesstoken"));
  QCOMPARE(away.header("accept"), QByteArray("application/json"));
}

void PlainHttpClientTest::oversizedAnswerIsRefused() {
  LoopbackBackend server;
  QVERIFY(server.start());
  server.on("GET", "/big", Reply::text(QByteArray(20 * 1024 * 1024, 'x')));
  server.on("GET", "/fits", Reply::text(QByteArray(1024, 'x')));
  PlainHttpClient client;
  // Caught by hand because the message is checked too, not just the type. QFAIL is reached only if
  // the await returns normally.
  try {
    test::await(client.get(QUrl(server.baseUrl() + "/big")));
    QFAIL("a 20 MB answer was accepted");
  } catch (const FormatException& e) {
    QCOMPARE(e.message(), QStringLiteral("Response too large"));
  }
  // The same client still serves a small answer after refusing the big one.
  QCOMPARE(test::await(client.get(QUrl(server.baseUrl() + "/fits"))).body.size(), 1024);
}

// The reply dies with its connection object: the exchange ends, cancelled, instead
// of waiting for ever (and leaking everything that awaits it).
void PlainHttpClientTest::connectionDestroyedMidExchangeEndsIt() {
  LoopbackBackend server;
  QVERIFY(server.start());
  server.on("GET", "/slow", Reply::json(Json::array()).after(60'000));
  auto connection = std::make_unique<QNetworkAccessManager>();
  http::Request request;
  request.url = QUrl(server.baseUrl() + "/slow");
  test::RunningTask<http::Outcome> exchange(http::exchange(*connection, Clock::system(), request));
  QVERIFY(server.waitForRequests(1));
  QVERIFY(!exchange.done());
  // Deleting the manager deletes the replies it owns while the exchange is still suspended on one.
  // The answer is 60 s away, so completion within the short wait below can only come from this.
  connection.reset();
  QVERIFY(test::waitUntil([&] { return exchange.done(); }, 1000));
  QCOMPARE(exchange.value()->failure, http::Failure::cancelled);
}

// "%2E%2E" is ".." once parsed, so no encoding keeps such a segment literal:
// the exchange refuses the address before anything leaves.
void PlainHttpClientTest::dotSegmentAddressesAreNotSent() {
  LoopbackBackend server;
  QVERIFY(server.start());
  // The first and third addresses resolve to this very path once their dots are removed.
  // Registering it means a request that slipped out would be answered instead of throwing.
  server.on("GET", "/api/cancel", Reply::json(Json::object()));
  PlainHttpClient client;
  for (const char* path : {"/api/trade/%2E%2E/cancel", "/api/trade/../cancel", "/api/./cancel"}) {
    QVERIFY_THROWS_EXCEPTION(NetworkException, test::await(client.get(QUrl(server.baseUrl() + path))));
  }
  QVERIFY(server.requests().isEmpty());
  QVERIFY(http::hasDotSegment(QUrl(QStringLiteral("http://h/a/.."))));
  // An encoded slash does not split a segment, so "a%2F.." is one name, and "..." and ".c" are
  // plain names too; only exact "." and ".." count.
  QVERIFY(!http::hasDotSegment(QUrl(QStringLiteral("http://h/a%2F../b/.../.c"))));
}
