/*
 * Runs a sample repository operation against a loopback HTTP server and checks how success, error
 * statuses, a time-out and a lost connection arrive as a Result. One server, client and manual
 * clock serve all the steps, so their order matters: the request counts add up from one step to
 * the next.
 */
#include "core/errors/repo_call_test.h"

#include <QNetworkAccessManager>
#include <QTest>

#include "backend/loopback_backend.h"
#include "core/config/app_config.h"
#include "core/errors/repo_call.h"
#include "core/network/api_client.h"
#include "core/network/running_task.h"
#include "core/storage/in_memory_secure_store.h"
#include "core/time/clock.h"
#include "support/switchable_network_info.h"
#include "support/test_support.h"

using namespace qv;
using backend::Reply;

namespace {

// A sample repository operation over ApiClient, mapped server-network-unknown.
// (Its value is the body's compact text: a Result holding a Json trips g++ 12.)
QCoro::Task<Result<QString>> fetchOffers(ApiClient& client, NetworkInfo& network) {
  // A coroutine lambda reads its captures through the closure object, so the closure must outlive
  // each suspension. Held as a local, it stays in this coroutine's frame until the awaited
  // repoCall is done.
  std::function<QCoro::Task<QString>()> call = [&client]() -> QCoro::Task<QString> {
    const ApiResponse answer = co_await client.get("/api/p2p/offer");
    co_return QString::fromStdString(answer.data.dump());
  };
  co_return co_await repoCall<QString>(FailureMapping::serverNetworkUnknown(), call, {&network});
}

}  // namespace

void RepoCallTest::mapsApiClientFailures() {
  backend::LoopbackBackend server;
  QVERIFY(server.start());
  AppConfig::resetForTesting();
  // The server has to be running by now, because its address goes into the configuration file.
  AppConfig::initialize(test::writeTempConfig(Json{{"baseUrl", json::toStd(server.baseUrl())}}));
  ManualClock clock;
  auto connection = std::make_shared<QNetworkAccessManager>();
  ApiClient client(connection, std::make_shared<InMemorySecureStore>(), clock);
  test::SwitchableNetworkInfo network;

  server.on("GET", "/api/p2p/offer", Reply::json(Json::array({Json{{"id", 1}}})));
  QCOMPARE(test::await(fetchOffers(client, network)), Result<QString>(R"([{"id":1}])"));

  server.enqueue("GET", "/api/p2p/offer", Reply::json(Json{{"message", "boom"}}, 500));
  QCOMPARE(test::await(fetchOffers(client, network)), Result<QString>(fail(ServerFailure("boom"))));

  server.enqueue("GET", "/api/p2p/offer", Reply::json(Json::object(), 401));
  QCOMPARE(test::await(fetchOffers(client, network)), Result<QString>(fail(UnknownFailure("Unauthorized access"))));

  // No answer within the receive time-out (driven by the manual clock).
  server.enqueue("GET", "/api/p2p/offer", Reply::json(Json::object()).after(120'000));
  test::RunningTask<Result<QString>> slow(fetchOffers(client, network));
  // The slow request is the fourth, after the 200, the 500 and the 401. It must have reached the
  // server before manual time moves. Its reply is held for 120'000, beyond the 60'000 given to the
  // clock, so the time-out comes first.
  QVERIFY(server.waitForRequests(4));
  QVERIFY(slow.advanceUntil(clock, 1'000, 60'000));
  QCOMPARE(slow.value(), std::optional<Result<QString>>(Result<QString>(fail(NetworkFailure("Connection timeout")))));

  network.connected = false;
  QCOMPARE(test::await(fetchOffers(client, network)), Result<QString>(fail(NetworkFailure("No internet connection"))));
  // The count is still 4, so the offline call was turned away before a request was sent.
  QCOMPARE(server.countTo("/api/p2p/offer"), 4);

  // A source whose backend call the system does not define.
  std::function<QCoro::Task<int>()> undefined = []() -> QCoro::Task<int> {
    throw NotAvailableException("Get trading activity");
    co_return 0;
  };
  QCOMPARE(test::await(repoCall<int>(FailureMapping::serverNetworkUnknown(), undefined)),
           Result<int>(fail(UnknownFailure("Get trading activity is not available: the backend call is not defined"))));

  // The requests must be finished before the configuration is reset and the local client and
  // server are destroyed.
  QTRY_COMPARE(client.requestsInFlight(), 0);
  AppConfig::resetForTesting();
}
