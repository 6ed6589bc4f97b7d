/*
 * Builds the whole start-up registry against a loopback server, then checks what starting up does
 * by itself and which services are shared. Time moves only when a test advances the rig's manual
 * clock, so the delayed connection and the ping happen on demand. The server keeps the frames and
 * requests it receives, and the tests compare those records. AppConfig is global state, so it is
 * reset around each test.
 */
#include "features/exchange/exchange_start_up_test.h"

#include <QNetworkAccessManager>
#include <QTest>

#include "app/configure_dependencies.h"
#include "backend/loopback_backend.h"
#include "core/config/app_config.h"
#include "core/network/plain_http_client.h"
#include "core/services/maintenance_service.h"
#include "core/storage/in_memory_preferences_store.h"
#include "core/storage/in_memory_secure_store.h"
#include "core/time/clock.h"
#include "features/exchange/data/services/chart_service.h"
#include "features/exchange/data/services/favorites_service.h"
#include "features/exchange/data/services/futures_web_socket_service.h"
#include "features/exchange/data/services/market_service.h"
#include "features/exchange/data/services/trading_web_socket_service.h"
#include "features/exchange/exchange_start_up_rig.h"
#include "support/test_support.h"

using namespace qv;
using namespace qv::exchange;
using test::StartUpRig;

namespace {

const QString kStartUpSocketPath = QString::fromLatin1(TradingWebSocketService::kPath);

}  // namespace

// The rig's constructor initializes AppConfig, so settings left by an earlier test class in the
// same process have to go first.
void ExchangeStartUpTest::init() {
  AppConfig::resetForTesting();
}

void ExchangeStartUpTest::cleanup() {
  AppConfig::resetForTesting();
}

void ExchangeStartUpTest::startUpConnectsTheMarketSocket() {
  StartUpRig rig;
  // The socket waits for a start delay and the manual clock stands still until this call, so
  // without it no frame would arrive.
  rig.clock.advance(TradingWebSocketService::kStartDelayMs);
  QVERIFY(rig.server.waitForFrames(4, 5000, kStartUpSocketPath));
  QCOMPARE(rig.server.lastPeer(kStartUpSocketPath)->received,
           QStringList({R"({"action":"SUBSCRIBE","payload":{"type":"ticker","symbol":"EUR/USD"}})",
                        R"({"action":"SUBSCRIBE","payload":{"type":"ohlcv","interval":"1h","symbol":"EUR/USD"}})",
                        R"({"action":"SUBSCRIBE","payload":{"type":"orderbook","limit":15,"symbol":"EUR/USD"}})",
                        R"({"action":"SUBSCRIBE","payload":{"type":"trades","symbol":"EUR/USD"}})"}));
  rig.clock.advance(TradingWebSocketService::kPingIntervalMs);
  QVERIFY(rig.server.waitForFrames(5, 5000, kStartUpSocketPath));
  QCOMPARE(rig.server.lastPeer(kStartUpSocketPath)->received.last(), R"({"action":"PING"})");
  QCOMPARE(rig.server.peers().size(), size_t(1));  // only the market socket connected
  QCOMPARE(rig.server.requests().size(), 0);       // nothing fetched at start-up
}

void ExchangeStartUpTest::registryServicesShareTheMarketList() {
  StartUpRig rig;
  // A 503 does not fail the fetch: it yields a list of ten markets and switches maintenance mode
  // on.
  rig.server.on("GET", QString::fromLatin1(MarketService::kPath), backend::Reply::empty(503));
  auto markets = rig.registry.get<MarketService>();
  QCOMPARE(rig.registry.get<MarketService>(), markets);
  QCOMPARE(test::await(markets->fetchMarkets()).size(), 10);
  QVERIFY(rig.registry.get<MaintenanceService>()->isMaintenanceMode());
  const auto series = rig.registry.get<ChartService>()->series();
  QCOMPARE(series.size(), 10);
  // Nothing advances the clock in this test, so the newest point's time can be compared with now
  // exactly.
  QCOMPARE(series.value("SOL/USDT").dataPoints.back().time, rig.clock.now());
  QVERIFY(rig.registry.get<FavoritesService>() != rig.registry.get<FavoritesService>());
  // The registry disposes of the futures socket: its streams close.
  auto futures = rig.registry.get<FuturesWebSocketService>();
  bool closed = false;
  QObject::connect(futures.get(), &FuturesWebSocketService::tradesClosed, [&closed] { closed = true; });
  // `futures` still holds the service here, so the closing signal comes from the registry's
  // disposal and not from the object's destruction.
  rig.registry.unregister<FuturesWebSocketService>();
  QVERIFY(closed);
}
