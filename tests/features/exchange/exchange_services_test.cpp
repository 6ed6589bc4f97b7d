/*
 * Runs the exchange services against a local backend and a clock moved by hand, so that caching
 * and series timing are checked without real waiting. A fetch goes from the market service through
 * the plain HTTP client to the backend, and the resulting list comes back to the caller, goes out
 * on the service's signals and feeds a chart service built on the same market service. Spies and
 * chart services are therefore created before the fetch they observe. The last two tests cover
 * services that stay idle without a connection and the messages a futures channel sends when it is
 * given up.
 */
#include "features/exchange/exchange_services_test.h"

#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTest>
#include <QWebSocket>

#include "core/errors/exception_text.h"
#include "core/errors/plain_exception.h"
#include "core/errors/repo_call.h"
#include "core/network/plain_http_client.h"
#include "core/services/maintenance_service.h"
#include "core/storage/in_memory_preferences_store.h"
#include "features/auth/backend_fixture.h"
#include "features/exchange/data/services/chart_service.h"
#include "features/exchange/data/services/favorites_service.h"
#include "features/exchange/data/services/futures_web_socket_service.h"
#include "features/exchange/data/services/market_service.h"
#include "features/exchange/data/services/price_animation_service.h"

using namespace qv;
using namespace qv::exchange;
using backend::Reply;

namespace {

const QString kMarketsPath = QString::fromLatin1(MarketService::kPath);

// With withPair false the object has no "pair" key, which makes it an entry the market list leaves
// out.
Json market(const char* currency, bool withPair = true) {
  Json m = Json::parse(R"({"id":"x","isTrending":false,"isHot":true,"status":true,"isEco":false})");
  m["id"] = currency;
  m["currency"] = currency;
  if (withPair) m["pair"] = "USDT";
  return m;
}

// The market list service on the app's plain client, the loopback backend and a manual clock.
struct MarketRig {
  // The order of the members matters: service is initialised from backend, and its lookup uses
  // maintenance and maintenanceLookups, so it is declared last, built last and destroyed first.
  test::BackendFixture backend;
  std::shared_ptr<MaintenanceService> maintenance = std::make_shared<MaintenanceService>();
  int maintenanceLookups = 0;
  MarketService service{std::make_shared<PlainHttpClient>(backend.connection, backend.clock),
                        [this] {
                          // Counts the lookups, so that a test can tell when the service first
                          // asks for the maintenance service and whether it asks again.
                          ++maintenanceLookups;
                          return maintenance;
                        },
                        backend.clock};

  QList<MarketDataEntity> fetch() { return test::await(service.fetchMarkets()); }
  // The caught failure's text form, or "ok: <symbols>".
  QString outcome() {
    // A failed fetch arrives here as an exception rethrown by the await. PlainException is handled
    // first so that its own toString text is compared; other standard exceptions go through
    // exceptionText.
    try {
      QStringList symbols;
      for (const auto& m : fetch()) symbols << m.market.symbol;
      return "ok: " + symbols.join(',');
    } catch (const PlainException& e) {
      return e.toString();
    } catch (const std::exception& e) {
      return exceptionText(e);
    }
  }
};

QString symbolsOf(const QList<MarketDataEntity>& markets) {
  QStringList out;
  for (const auto& m : markets) out << m.market.symbol;
  return out.join(',');
}

}  // namespace

void ExchangeServicesTest::marketListIsFetchedOncePerFiveMinutes() {
  MarketRig rig;
  // ETH has no pair, so the fetched list is expected to hold BTC/USDT alone: one unusable entry is
  // dropped without failing the rest.
  rig.backend.server.on("GET", kMarketsPath, Reply::json(Json::array({market("BTC"), market("ETH", false)})));
  // A spy records only what is emitted after its construction, so both stand before the first
  // fetch.
  QSignalSpy lists(&rig.service, &MarketService::marketsStream);
  QSignalSpy maps(&rig.service, &MarketService::marketsMapStream);
  QCOMPARE(rig.maintenanceLookups, 0);  // nothing at construction
  QCOMPARE(symbolsOf(rig.fetch()), "BTC/USDT");
  QCOMPARE(lists.size(), 1);
  using SymbolMap = QHash<QString, MarketDataEntity>;
  QCOMPARE(maps.at(0).at(0).value<SymbolMap>().keys(), QStringList{"BTC/USDT"});
  // The backend's list carries no prices, so a market read from it has no ticker.
  QVERIFY(!rig.service.cachedMarkets().front().ticker);
  // At 299,000 ms the list is one second short of five minutes old and is served from memory, so
  // the request count stays at 1. One more second makes exactly 300,000 ms, and that already
  // counts as expired.
  rig.backend.clock.advance(299'000);
  rig.fetch();
  QCOMPARE(rig.backend.server.countTo(kMarketsPath), 1);
  rig.backend.clock.advance(1'000);
  rig.fetch();
  QCOMPARE(rig.backend.server.countTo(kMarketsPath), 2);
  // Three fetches gave two signals: the one answered from memory published nothing.
  QCOMPARE(lists.size(), 2);
  const auto request = rig.backend.server.requestsTo(kMarketsPath).front();
  QCOMPARE(request.header("content-type"), QByteArray("application/json"));
  QVERIFY(!request.hasHeader("authorization"));
  // Two requests were made but the lookup ran once, so the service keeps the maintenance service
  // it was given.
  QCOMPARE(rig.maintenanceLookups, 1);
}

void ExchangeServicesTest::marketListFailures_data() {
  QTest::addColumn<int>("status");
  QTest::addColumn<QByteArray>("body");
  QTest::addColumn<QString>("outcome");
  // An object is valid JSON but not a list, so the type error is wrapped in the processing
  // message, unlike text that cannot be parsed at all.
  QTest::newRow("object body") << 200 << QByteArray("{}")
                               << "Exception: Failed to process market data: type error: the answer is object, "
                                  "expected an array";
  QTest::newRow("not JSON") << 200 << QByteArray("<html>") << "Exception: Invalid data format received from server";
  // Neither the number 1 nor an object with just an id gives a market. Unusable entries are
  // skipped one at a time, and the fetch fails only when none is left; the inner failure's text is
  // nested in the outer one, hence "Exception:" twice.
  QTest::newRow("nothing parses")
      << 200 << QByteArray(R"([1,{"id":"a"}])")
      << "Exception: Failed to process market data: Exception: No valid markets could be parsed from API response";
  QTest::newRow("server error") << 500 << QByteArray("{}") << "Exception: Server error: 500";
  QTest::newRow("not found") << 404 << QByteArray() << "Exception: Server error: 404";
}

void ExchangeServicesTest::marketListFailures() {
  QFETCH(int, status);
  QFETCH(QByteArray, body);
  QFETCH(QString, outcome);
  MarketRig rig;
  rig.backend.server.on("GET", kMarketsPath, test::jsonText(status, QString::fromUtf8(body)));
  QCOMPARE(rig.outcome(), outcome);
  // None of these answers switches maintenance on, not even status 500, and with no earlier list
  // to fall back on the memory stays empty.
  QVERIFY(!rig.maintenance->isMaintenanceMode());
  QVERIFY(rig.service.cachedMarkets().isEmpty());
}

void ExchangeServicesTest::maintenanceServesTheDemonstrationMarkets() {
  MarketRig rig;
  // Status 503 is the answer that means maintenance: instead of throwing, the fetch switches the
  // mode on and returns a built-in list.
  rig.backend.server.on("GET", kMarketsPath, Reply::empty(503));
  // Built before the fetch so that it receives the published list. The constant draw replaces
  // randomness and keeps the series repeatable.
  ChartService charts(rig.service, rig.backend.clock, [] { return 0.5; });
  const QList<MarketDataEntity> markets = rig.fetch();
  QVERIFY(rig.maintenance->isMaintenanceMode());
  QCOMPARE(rig.maintenance->maintenanceMessage(), MaintenanceService::kOfflineMessage);
  QCOMPARE(symbolsOf(markets),
           "BTC/USDT,ETH/USDT,BNB/USDT,SOL/USDT,XRP/USDT,ADA/USDT,DOGE/USDT,MATIC/USDT,DOT/USDT,"
           "AVAX/USDT");
  QStringList trending, hot;
  for (const auto& m : markets) {
    if (m.market.isTrending) trending << m.market.currency;
    if (m.market.isHot) hot << m.market.currency;
  }
  QCOMPARE(trending, QStringList({"SOL", "DOGE", "AVAX"}));
  QCOMPARE(hot, QStringList({"BTC", "ETH", "BNB"}));
  const MarketDataEntity& eth = markets[1];
  QCOMPARE(eth.market.id, "ETH_USDT");
  QCOMPARE(eth.ticker->change, -0.012);
  QCOMPARE(eth.ticker->baseVolume, 8.5e8 / 2280.75);
  QVERIFY(!eth.ticker->bid);
  QCOMPARE(eth.market.limits->maxCost, 1000000.0);
  // The price series follow the demonstration list.
  QCOMPARE(charts.series().size(), 10);
  // 31 points are 30 seeded ones plus the live sample, which comes last and carries the market's
  // own price.
  QCOMPARE(charts.series().value("BTC/USDT").dataPoints.size(), 31);
  QCOMPARE(charts.series().value("BTC/USDT").dataPoints.back().price, 43250.5);
  // Not recorded as an update: the next fetch asks the backend again.
  rig.fetch();
  QCOMPARE(rig.backend.server.countTo(kMarketsPath), 2);
}

void ExchangeServicesTest::failureAfterSuccessKeepsTheOldList() {
  MarketRig rig;
  rig.backend.server.enqueue("GET", kMarketsPath, Reply::json(Json::array({market("BTC")})));
  // Switched on by hand, so that the check after the fetch shows the success clearing it.
  rig.maintenance->setMaintenanceMode(true);
  rig.fetch();
  QVERIFY(!rig.maintenance->isMaintenanceMode());  // a success ends maintenance
  rig.backend.server.on("GET", kMarketsPath, Reply::empty(500));
  // A day is far beyond the five minutes, so the second fetch must reach the backend. The count of
  // 2 proves that it did and that the old list was returned despite the 500.
  rig.backend.clock.advance(24 * 3600 * 1000);
  QCOMPARE(rig.outcome(), "ok: BTC/USDT");
  QCOMPARE(rig.backend.server.countTo(kMarketsPath), 2);
}

void ExchangeServicesTest::seriesAreSeededAndCapped() {
  test::BackendFixture backend;
  // Present because ChartService needs one; nothing is fetched here, and the prices come straight
  // from updatePrice.
  MarketService markets(std::make_shared<PlainHttpClient>(), [] { return std::make_shared<MaintenanceService>(); });
  // The draws repeat in a cycle of four and include 0 and a value just below 1, the two ends of
  // the random range.
  QList<double> draws = {0.0, 0.3, 1.0 - 1e-9, 0.7};
  int next = 0;
  ChartService charts(markets, backend.clock, [&] { return draws[next++ % draws.size()]; });
  QSignalSpy published(&charts, &ChartService::chartStream);
  charts.updatePrice("BTC/USDT", 100, 5);
  const auto series = charts.series().value("BTC/USDT").dataPoints;
  // The first price for an unknown symbol seeds 30 points before adding the live one. They lie 120
  // seconds apart: index 0 is 3,600 seconds back, and index 29 is 3,600 - 29 * 120 = 120 seconds
  // back.
  QCOMPARE(series.size(), 31);
  QCOMPARE(series.back(), (ChartDataEntity{backend.clock.now(), 100, 5}));
  QCOMPARE(series.front().time, backend.clock.now().addSecs(-3600));
  QCOMPARE(series[29].time, backend.clock.now().addSecs(-120));
  // First step: r = 0 takes 1 % off, then a tenth of the way back; volume from the next draw.
  QCOMPARE(series.front().price, 100 * 0.99 + (100 - 100 * 0.99) * 0.1);
  QCOMPARE(series.front().volume, 0.3 * 1'000'000);
  for (const auto& point : series) QVERIFY(point.price > 98 && point.price < 102);
  // Seeding and the first live sample go out together in one signal.
  QCOMPARE(published.size(), 1);

  // 31 points plus 25 updates make 56; the cap of 50 removes the six oldest, so the old index 6
  // becomes the front.
  for (int i = 1; i <= 25; ++i) {
    backend.clock.advance(1000);
    charts.updatePrice("BTC/USDT", 100 + i, 1);
  }
  const auto capped = charts.series().value("BTC/USDT").dataPoints;
  QCOMPARE(capped.size(), 50);
  QCOMPARE(capped.back().price, 125.0);
  QCOMPARE(capped.front(), series[6]);  // the six oldest dropped first

  // Seeding leaves a known symbol alone, seeds new ones without a live sample,
  // and publishes either way.
  charts.initializeSymbols({"BTC/USDT", "ETH/USDT", "XRP/USDT"}, {{"BTC/USDT", 1}, {"ETH/USDT", 0}});
  QCOMPARE(charts.series().value("BTC/USDT").dataPoints, capped);
  QCOMPARE(charts.series().value("ETH/USDT").dataPoints.size(), 30);
  QCOMPARE(charts.series().value("ETH/USDT").dataPoints.back().price, 0.0);
  QVERIFY(!charts.series().contains("XRP/USDT"));
  charts.initializeSymbols({}, {});
  // One signal for the first price, 25 for the updates and one for each initializeSymbols call,
  // the empty one included.
  QCOMPARE(published.size(), 1 + 25 + 2);
}

// Unlike the built-in maintenance list, the backend's list has no tickers, so the chart service
// has no price to start from and publishes nothing.
void ExchangeServicesTest::seriesFollowOnlyMarketsWithTickers() {
  MarketRig rig;
  rig.backend.server.on("GET", kMarketsPath, Reply::json(Json::array({market("BTC")})));
  ChartService charts(rig.service, rig.backend.clock, [] { return 0.5; });
  QSignalSpy published(&charts, &ChartService::chartStream);
  rig.fetch();
  QCOMPARE(published.size(), 0);
  QVERIFY(charts.series().isEmpty());
}

void ExchangeServicesTest::idleServices() {
  PriceAnimationService animation;
  animation.updatePrice("BTC/USDT");
  QVERIFY(animation.isIdle());
  FavoritesService favorites(std::make_shared<InMemoryPreferencesStore>());

  FuturesWebSocketService futures;
  // Disconnecting before any connection is allowed and simply completes.
  test::await(futures.disconnect());
  QVERIFY(!futures.isConnected());
  QCOMPARE(futures.currentSymbol(), QString());
  try {
    test::await(futures.connect("BTCUSDT"));
    // Reached only if connect returns normally; QFAIL then records the failure and leaves the
    // test.
    QFAIL("connect succeeded");
  } catch (const NotAvailableException& e) {
    QCOMPARE(e.message(), "Futures market socket connection is not available: the backend call is not defined");
  }
  QSignalSpy tickerClosed(&futures, &FuturesWebSocketService::tickerClosed);
  QSignalSpy bookClosed(&futures, &FuturesWebSocketService::orderBookClosed);
  QSignalSpy tradesClosed(&futures, &FuturesWebSocketService::tradesClosed);
  // Disposing reports the end of each of the three streams exactly once, even though no connection
  // was ever made.
  futures.dispose();
  QCOMPARE(tickerClosed.size(), 1);
  QCOMPARE(bookClosed.size(), 1);
  QCOMPARE(tradesClosed.size(), 1);
}

void ExchangeServicesTest::futuresDisconnectUnsubscribesAnAttachedChannel() {
  backend::LoopbackBackend server;
  QVERIFY(server.start());
  const QString path = QStringLiteral("/futures-test");
  // Declared before the service that uses it, so the socket is destroyed after that service.
  QWebSocket channel;
  channel.open(QUrl(server.wsBaseUrl() + path));
  // A QWebSocket cannot send before its handshake is complete, so the test waits before handing it
  // over.
  QVERIFY(test::waitUntil([&] { return channel.state() == QAbstractSocket::ConnectedState; }));
  FuturesWebSocketService futures;
  futures.attachChannelForTesting(&channel, "BTC-PERP");
  test::await(futures.disconnect());
  QVERIFY(server.waitForFrames(3, 5000, path));
  // The frames are compared as text, so the order of the keys counts as well as the order of the
  // three messages. Here "limit" comes after "symbol".
  QCOMPARE(server.lastPeer(path)->received,
           QStringList({R"({"action":"UNSUBSCRIBE","payload":{"type":"ticker","symbol":"BTC-PERP"}})",
                        R"({"action":"UNSUBSCRIBE","payload":{"type":"orderbook","symbol":"BTC-PERP","limit":15}})",
                        R"({"action":"UNSUBSCRIBE","payload":{"type":"trades","symbol":"BTC-PERP"}})"}));
  // Disconnecting also closes the attached socket and clears the symbol, which is why a second
  // call has nothing left to unsubscribe.
  QCOMPARE(channel.state(), QAbstractSocket::UnconnectedState);
  QVERIFY(!futures.isConnected());
  QCOMPARE(futures.currentSymbol(), QString());
  test::await(futures.disconnect());  // again: nothing more is sent
  QCOMPARE(server.framesReceived(path), 3);
}
