/*
 * Drives the trading socket service against a local WebSocket server, with its start-up delay and
 * ping interval running on a manual clock. Each test builds a rig that starts the server, writes
 * its address into the configuration and then creates the service; advancing the clock past the
 * delay makes the service connect and subscribe. Tests then compare the exact frames the server
 * received, or push frames and watch the service's signals. Network traffic still takes real time,
 * so results are awaited while timers are stepped.
 */
#include "features/exchange/exchange_socket_test.h"

#include <QSignalSpy>
#include <QTest>

#include "backend/loopback_backend.h"
#include "core/config/app_config.h"
#include "core/errors/exceptions.h"
#include "core/json/wire_limits.h"
#include "core/time/clock.h"
#include "features/exchange/data/services/trading_web_socket_service.h"
#include "support/test_support.h"

using namespace qv;
using namespace qv::exchange;

namespace {

const QString kMarketPath = QString::fromLatin1(TradingWebSocketService::kPath);

// Gives the four frames in the order the service sends them. They are compared as text, so key
// order matters too, and the symbol must be passed in its slash form.
QStringList subscribeFrames(const QString& s) {
  return {QStringLiteral(R"({"action":"SUBSCRIBE","payload":{"type":"ticker","symbol":"%1"}})").arg(s),
          QStringLiteral(R"({"action":"SUBSCRIBE","payload":{"type":"ohlcv","interval":"1h","symbol":"%1"}})").arg(s),
          QStringLiteral(R"({"action":"SUBSCRIBE","payload":{"type":"orderbook","limit":15,"symbol":"%1"}})").arg(s),
          QStringLiteral(R"({"action":"SUBSCRIBE","payload":{"type":"trades","symbol":"%1"}})").arg(s)};
}

// A loopback backend as the configured server, and the service on a manual clock.
struct SocketRig {
  // The server and clock are declared before the service, which works with both and must not
  // outlive them.
  backend::LoopbackBackend server;
  ManualClock clock;
  std::unique_ptr<TradingWebSocketService> service;

  // `wsBaseTail`, when given, follows the server's address in a configured WebSocket base.
  explicit SocketRig(const Json& config = Json::object(), std::optional<QString> wsBaseTail = std::nullopt) {
    // A throw ends the test here, whereas QVERIFY would merely return from the constructor and let
    // the test go on with half a rig.
    if (!server.start()) throw std::runtime_error("loopback backend did not start");
    AppConfig::resetForTesting();
    Json file = config;
    // The address is known only once the server runs, so it is written over whatever the given
    // configuration holds. Without a wsBaseTail the service has to find its socket address from
    // this base alone.
    file["baseUrl"] = json::toStd(server.baseUrl());
    if (wsBaseTail) file["wsBaseUrl"] = json::toStd(server.wsBaseUrl() + *wsBaseTail);
    AppConfig::initialize(test::writeTempConfig(file));
    // Created last, because the configuration must be in place before the service starts work.
    service = std::make_unique<TradingWebSocketService>(clock);
  }
  ~SocketRig() {
    // The service goes first, while the configuration, clock and server it may use still exist.
    service.reset();
    AppConfig::resetForTesting();
  }
  // Past the start-up delay, until the four subscriptions arrived.
  bool started() {
    // The frames show the server's side and isConnected the client's; the two need not change at
    // the same moment, so both are awaited.
    clock.advance(TradingWebSocketService::kStartDelayMs);
    return server.waitForFrames(4, 5000, kMarketPath) && test::waitUntil([&] { return service->isConnected(); });
  }
  // Covers the latest connection on the path only, and needs at least one to have been made.
  QStringList received() { return server.lastPeer(kMarketPath)->received; }
};

}  // namespace

void ExchangeSocketTest::startsAfterHalfASecondAndPings() {
  SocketRig rig;
  // One millisecond before the delay ends nothing may have connected. Events are processed first,
  // so that a connection started too early would have a chance to show.
  rig.clock.advance(TradingWebSocketService::kStartDelayMs - 1);
  QCoreApplication::processEvents();
  QCOMPARE(rig.server.openPeers(kMarketPath), 0);
  rig.clock.advance(1);
  QVERIFY(rig.server.waitForFrames(4, 5000, kMarketPath));
  // The test has not called connect: EUR/USD is the pair the service follows by itself.
  QCOMPARE(rig.received(), subscribeFrames("EUR/USD"));
  QCOMPARE(rig.server.peers().size(), size_t(1));
  QCOMPARE(rig.service->currentSymbol(), "EUR/USD");

  rig.clock.advance(TradingWebSocketService::kPingIntervalMs - 1);
  QCoreApplication::processEvents();
  QCOMPARE(rig.server.framesReceived(kMarketPath), 4);
  rig.clock.advance(1);
  // Frame 5 is the ping after the four subscriptions; one millisecond earlier the count was still
  // 4.
  QVERIFY(rig.server.waitForFrames(5, 5000, kMarketPath));
  QCOMPARE(rig.received().last(), R"({"action":"PING"})");

  // Asking for the followed pair again moves the feeds onto it afresh.
  test::await(rig.service->connect("EUR/USD"));
  // 13 frames are 4 subscriptions, 1 ping, 4 unsubscriptions and 4 new subscriptions. The last
  // group starts at index 9, and the single peer shows that the open socket was reused.
  QVERIFY(rig.server.waitForFrames(13, 5000, kMarketPath));
  QCOMPARE(rig.received().mid(9), subscribeFrames("EUR/USD"));
  QCOMPARE(rig.server.peers().size(), size_t(1));
}

void ExchangeSocketTest::pushedFramesReachTheSignals() {
  SocketRig rig;
  QVERIFY(rig.started());
  QSignalSpy tickers(rig.service.get(), &TradingWebSocketService::tickerStream);
  QSignalSpy markets(rig.service.get(), &TradingWebSocketService::chartTickerStream);
  QSignalSpy candles(rig.service.get(), &TradingWebSocketService::ohlcvStream);
  QSignalSpy books(rig.service.get(), &TradingWebSocketService::orderBookStream);
  QSignalSpy trades(rig.service.get(), &TradingWebSocketService::tradesStream);

  // Two frames that must be dropped go first: text that is not JSON, and a ticker whose price is a
  // string where a number is required.
  rig.server.pushText(kMarketPath, "not json");
  rig.server.pushText(kMarketPath, R"({"stream":"ticker","data":{"last":"1"}})");
  rig.server.push(kMarketPath, Json::parse(R"({"stream":"ticker","data":{"last":1.1}})"));
  // Stream names may be bare, as "ticker" is, or carry the symbol and interval after colons; both
  // forms must reach the right signal.
  rig.server.push(kMarketPath, Json::parse(R"({"stream":"ohlcv:EUR/USD:1h","data":[1,1,2,0.5,1.5,10]})"));
  rig.server.push(kMarketPath,
                  Json::parse(R"({"stream":"orderbook:EUR/USD","data":{"bids":[[1.0,1]],"asks":[[1.2,1]]}})"));
  rig.server.push(kMarketPath, Json::parse(R"({"stream":"trades","data":[{"price":1.1,"amount":3,"side":"buy"}]})"));
  // Frames on one connection arrive in order, so once the trades pushed last have come through,
  // the earlier frames have been handled too.
  QVERIFY(test::waitUntil([&] { return trades.size() == 1; }));
  QCOMPARE(tickers.size(), 1);
  // The pushed ticker names no symbol; the service fills in the pair it follows.
  QCOMPARE(tickers.at(0).at(0).value<TickerEntity>().symbol, "EUR/USD");
  QCOMPARE(markets.size(), 1);
  QCOMPARE(markets.at(0).at(0).value<MarketDataEntity>().market.pair, "USD");
  QCOMPARE(candles.size(), 1);
  QCOMPARE(books.size(), 1);
  // The middle of the best bid 1.0 and the best ask 1.2 is 1.1.
  QCOMPARE(books.at(0).at(0).value<OrderBookData>().midPrice, 1.1);
  QCOMPARE(trades.at(0).at(0).value<QList<TradeDataPoint>>().front().isBuy, true);
  QVERIFY(rig.service->isConnected());  // malformed frames left the connection up
  QCOMPARE(rig.server.openPeers(kMarketPath), 1);
}

void ExchangeSocketTest::serverCloseLeavesItIdle() {
  SocketRig rig;
  QVERIFY(rig.started());
  rig.server.dropSockets(kMarketPath);
  QVERIFY(test::waitUntil([&] { return !rig.service->isConnected(); }));
  // Five ping intervals pass with no new connection and no further frame, so a close by the server
  // stops the pings and is not followed by a reconnect.
  rig.clock.advance(5 * TradingWebSocketService::kPingIntervalMs);
  QCoreApplication::processEvents();
  QCOMPARE(rig.server.peers(kMarketPath).size(), size_t(1));
  QCOMPARE(rig.server.framesReceived(kMarketPath), 4);
  QCOMPARE(rig.clock.activeTimers(), 0);
}

void ExchangeSocketTest::changeSymbolMovesTheFeeds() {
  SocketRig rig;
  QVERIFY(rig.started());
  test::await(rig.service->changeSymbol("BTCUSDT"));
  // 4 subscriptions, 4 unsubscriptions for the old pair and 4 subscriptions for the new one make
  // 12; the old feeds are given up before the new ones are asked for.
  QVERIFY(rig.server.waitForFrames(12, 5000, kMarketPath));
  const QStringList sent = rig.received();
  QCOMPARE(sent.mid(4, 4),
           QStringList({R"({"action":"UNSUBSCRIBE","payload":{"type":"ticker","symbol":"EUR/USD"}})",
                        R"({"action":"UNSUBSCRIBE","payload":{"type":"ohlcv","interval":"1h","symbol":"EUR/USD"}})",
                        R"({"action":"UNSUBSCRIBE","payload":{"type":"orderbook","limit":15,"symbol":"EUR/USD"}})",
                        R"({"action":"UNSUBSCRIBE","payload":{"type":"trades","symbol":"EUR/USD"}})"}));
  // The frames carry the symbol with a slash, while currentSymbol keeps the spelling the caller
  // passed.
  QCOMPARE(sent.mid(8), subscribeFrames("BTC/USDT"));
  QCOMPARE(rig.service->currentSymbol(), "BTCUSDT");

  // Disconnecting closes normally and leaves the service idle.
  test::await(rig.service->disconnect());
  QVERIFY(!rig.service->isConnected());
  // The server notices the close a little later than the client, so this is awaited rather than
  // checked at once.
  QVERIFY(test::waitUntil([&] { return rig.server.openPeers(kMarketPath) == 0; }));
  QCOMPARE(rig.clock.activeTimers(), 0);
}

void ExchangeSocketTest::oversizedFrameClosesTheConnection() {
  SocketRig rig;
  QVERIFY(rig.started());
  // A space takes one byte in UTF-8, so this message is exactly one byte over the limit.
  rig.server.pushText(kMarketPath, QString(int(wire::kMaxSocketMessageBytes) + 1, u' '));
  QVERIFY(test::waitUntil([&] { return !rig.service->isConnected(); }, 10000));
  QCOMPARE(rig.server.peers(kMarketPath).size(), size_t(1));
}

void ExchangeSocketTest::failedStartIsReportedNowhere() {
  // No server listens on the configured address: the start fails quietly, once.
  SocketRig rig;
  // The configuration is replaced after the service was built but before its delay ends. The
  // running server sees no peer, so the address is read when connecting and not at construction.
  AppConfig::resetForTesting();
  AppConfig::initialize(test::writeTempConfig(Json{{"baseUrl", json::toStd(test::refusedUrl())}}));
  rig.clock.advance(TradingWebSocketService::kStartDelayMs);
  // A caller connecting on its own gets the failure.
  QVERIFY_THROWS_EXCEPTION(ConnectionException, test::await(rig.service->connect("EUR/USD")));
  QVERIFY(!rig.service->isConnected());
  QCOMPARE(rig.server.peers().size(), size_t(0));
  QCOMPARE(rig.clock.activeTimers(), 0);
}

void ExchangeSocketTest::socketBaseWithOrWithoutSlash_data() {
  QTest::addColumn<QString>("wsBaseTail");
  // This tail still counts as given, so wsBaseUrl is configured in both rows and the rows differ
  // only in the final slash.
  QTest::newRow("no slash") << QString();
  QTest::newRow("slash") << QStringLiteral("/");
}

void ExchangeSocketTest::socketBaseWithOrWithoutSlash() {
  // A server that routes sockets by path answers any other path 404.
  QFETCH(QString, wsBaseTail);
  SocketRig rig(Json::object(), wsBaseTail);
  // Joining base and path with a doubled or missing slash would ask for another path, get the 404
  // and make started() fail.
  rig.server.acceptSocketsOnly({kMarketPath});
  QVERIFY(rig.started());
  QCOMPARE(rig.server.peers().size(), size_t(1));
  QCOMPARE(rig.received(), subscribeFrames("EUR/USD"));
}
