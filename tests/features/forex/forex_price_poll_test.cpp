#include "features/forex/forex_price_poll_test.h"

#include <QSignalSpy>
#include <QTest>

#include "features/forex/data/services/ticker_symbols.h"
#include "features/forex/forex_socket_harness.h"

using namespace qv;
using namespace qv::test;

namespace {

Json row(const char* symbol, double bid, double ask) {
  return Json{{"symbol", symbol}, {"bid", bid}, {"ask", ask}};
}

// Starts the poll through the allowed-symbol path, which sends no backfill request.
void startWithDefaults(ForexSocketHarness& h) {
  await(h.service->setAllowedPriceSymbols({}));
  QVERIFY(h.server.waitForRequests(1, 5000, kTickerPath));
}

// Waits until `count` ticker requests have been answered and handled.
bool waitForAnswers(ForexSocketHarness& h, int count) {
  if (!h.server.waitForRequests(count, 5000, kTickerPath)) return false;
  QTest::qWait(30);
  return true;
}

}  // namespace

void ForexPricePollTest::normalizesRowSymbols_data() {
  QTest::addColumn<QString>("row");
  QTest::addColumn<QString>("match");
  QTest::newRow("slash") << "EUR/USD"
                         << "EURUSD";
  QTest::newRow("suffix after dot") << "eurusd.m"
                                    << "EURUSD";
  QTest::newRow("extra capital") << "EURUSDM"
                                 << "EURUSD";
  QTest::newRow("suffix after underscore") << " eurusd_i "
                                           << "EURUSD";
  QTest::newRow("blanks") << "EUR USD"
                          << "EURUSD";
  QTest::newRow("long suffix") << "EURUSD.pro"
                               << "";
  QTest::newRow("other pair") << "GBPUSD"
                              << "";
  QTest::newRow("empty") << ""
                         << "";
  QTest::newRow("index") << "us30"
                         << "US30";
}

void ForexPricePollTest::normalizesRowSymbols() {
  QFETCH(QString, row);
  QFETCH(QString, match);
  const auto found = matchOriginalSymbol(row, {"US30", "EURUSD"});
  QCOMPARE(found.value_or(QString()), match);
}

void ForexPricePollTest::sendsChunksOf50RequestedFirst() {
  ForexSocketHarness h;
  QStringList requested;
  for (int i = 0; i < 107; ++i) requested.append(QStringLiteral("SYM%1").arg(i, 3, 10, QLatin1Char('0')));
  await(h.service->subscribePrices(requested));
  // One backfill request for the whole call, then a cycle in chunks of 50 at once.
  QVERIFY(h.server.waitForRequests(4, 5000, kTickerPath));
  auto requests = h.tickerRequests();
  QCOMPARE(requests[0], requested);
  requests.removeFirst();
  std::sort(requests.begin(), requests.end(), [](const auto& a, const auto& b) { return a.first() < b.first(); });
  QCOMPARE(requests.size(), 3);
  QCOMPARE(requests[0].size(), 50);
  QCOMPARE(requests[1].size(), 50);
  QCOMPARE(requests[2].size(), 20);
  QCOMPARE(requests[0] + requests[1] + requests[2], requested + ForexWebSocketService::defaultPriceSymbols());
}

void ForexPricePollTest::asksOnlyForSymbolsSilentLongerThanFreshness() {
  ForexSocketHarness h;
  startWithDefaults(h);
  QVERIFY(waitForAnswers(h, 1));
  // EURUSD ticks on the socket; a refused tick counts as a tick too.
  h.pushPrice("EURUSD", 1.1, 1.1002);
  h.pushPrice("GBPUSD", 0, 1.3);
  QStringList others = ForexWebSocketService::defaultPriceSymbols();
  others.removeAll("EURUSD");
  others.removeAll("GBPUSD");

  h.clock.advance(900);
  QVERIFY(waitForAnswers(h, 2));
  QCOMPARE(h.tickerRequests()[1], others);
  h.clock.advance(200);  // 1,100 ms after the ticks: still fresh
  h.clock.advance(700);  // 1,800 ms: silent again
  QVERIFY(waitForAnswers(h, 3));
  QCOMPARE(h.tickerRequests()[2], ForexWebSocketService::defaultPriceSymbols());

  // Every symbol fresh: a cycle sends nothing.
  for (const auto& symbol : ForexWebSocketService::defaultPriceSymbols()) h.pushPrice(symbol, 2.0, 2.0002);
  h.clock.advance(900);
  QTest::qWait(50);
  QCOMPARE(h.server.countTo(kTickerPath), 3);
}

void ForexPricePollTest::requestCarriesTokenHeaders() {
  ForexSocketHarness h("tok en");
  startWithDefaults(h);
  const auto request = h.server.requestsTo(kTickerPath)[0];
  QCOMPARE(request.header("accept"), QByteArray("application/json"));
  QCOMPARE(request.header("authorization"), QByteArray("Bearer tok en"));
  QCOMPARE(request.header("accesstoken"), QByteArray("tok en"));
  QCOMPARE(request.query.queryItemValue("symbols", QUrl::FullyDecoded),
           ForexWebSocketService::defaultPriceSymbols().join(','));

  ForexSocketHarness anonymous;
  startWithDefaults(anonymous);
  QVERIFY(!anonymous.server.requestsTo(kTickerPath)[0].hasHeader("authorization"));
  QVERIFY(!anonymous.server.requestsTo(kTickerPath)[0].hasHeader("accesstoken"));
}

void ForexPricePollTest::pausesAfterFailures_data() {
  QTest::addColumn<int>("status");
  QTest::addColumn<int>("answers");
  QTest::addColumn<qint64>("pauseMs");
  QTest::newRow("unauthorized pauses at once") << 401 << 1 << qint64(30'000);
  QTest::newRow("forbidden pauses at once") << 403 << 1 << qint64(30'000);
  QTest::newRow("three server errors") << 500 << 3 << qint64(15'000);
}

void ForexPricePollTest::pausesAfterFailures() {
  QFETCH(int, status);
  QFETCH(int, answers);
  QFETCH(qint64, pauseMs);
  ForexSocketHarness h;
  h.server.on("GET", kTickerPath, backend::Reply::json(Json{{"message", "no"}}, status));
  startWithDefaults(h);
  for (int answer = 1; answer < answers; ++answer) {
    QVERIFY(waitUntil([&] { return h.service->pollFailures() == answer; }));
    QCOMPARE(h.service->pollPausedUntilMs(), 0);
    h.clock.advance(ForexWebSocketService::kPollIntervalMs);
  }
  QVERIFY(waitUntil([&] { return h.service->pollPausedUntilMs() == h.clock.nowMs() + pauseMs; }));
  QCOMPARE(h.service->pollFailures(), status == 500 ? 0 : 1);
  // Cycles inside the pause send nothing; the first one after it asks again.
  const int sent = h.server.countTo(kTickerPath);
  QCOMPARE(sent, answers);
  h.clock.advance(pauseMs / ForexWebSocketService::kPollIntervalMs * ForexWebSocketService::kPollIntervalMs);
  QTest::qWait(50);
  QCOMPARE(h.server.countTo(kTickerPath), sent);
  h.clock.advance(ForexWebSocketService::kPollIntervalMs);
  QVERIFY(h.server.waitForRequests(sent + 1, 5000, kTickerPath));
}

void ForexPricePollTest::successResetsTheFailureCount() {
  ForexSocketHarness h;
  h.server.enqueue("GET", kTickerPath, backend::Reply::text("oops", 500));
  h.server.enqueue("GET", kTickerPath, backend::Reply::text("not json", 200));
  h.server.enqueue("GET", kTickerPath, backend::Reply::text("oops", 502));
  startWithDefaults(h);
  QVERIFY(waitUntil([&] { return h.service->pollFailures() == 1; }));
  h.clock.advance(900);  // 200 with a body that is not JSON: reset, then one failure
  QVERIFY(waitForAnswers(h, 2));
  QCOMPARE(h.service->pollFailures(), 1);
  h.clock.advance(900);
  QVERIFY(waitUntil([&] { return h.service->pollFailures() == 2; }));
  h.clock.advance(900);  // the default answer, 200 with rows
  QVERIFY(waitUntil([&] { return h.service->pollFailures() == 0; }));
  QCOMPARE(h.service->pollPausedUntilMs(), 0);
}

void ForexPricePollTest::timesOutAfter3500Ms() {
  ForexSocketHarness h;
  h.server.on("GET", kTickerPath, backend::Reply::json(Json{{"data", Json::array()}}).after(60'000));
  startWithDefaults(h);
  h.clock.advance(3'499);
  QTest::qWait(30);
  QCOMPARE(h.service->pollFailures(), 0);
  QCOMPARE(h.server.countTo(kTickerPath), 1);  // cycles wait for the one in flight
  h.clock.advance(1);
  QVERIFY(waitUntil([&] { return h.service->pollFailures() == 1; }));
}

void ForexPricePollTest::endsItsRequestsWhenDestroyed() {
  ForexSocketHarness h;
  h.server.on("GET", kTickerPath, backend::Reply::json(Json{{"data", Json::array()}}).after(60'000));
  startWithDefaults(h);
  await(h.service->subscribePrices({"XAGUSD"}));  // a backfill request of its own
  QVERIFY(h.server.waitForRequests(2, 5000, kTickerPath));
  QVERIFY(h.clock.activeTimers() > 0);
  // Gone without another turn of the event loop (as at exit): the requests still
  // out have ended with it, so no request is left holding its connection. Only
  // deferred deletes run here (an ended request's time limits go that way), not
  // the queued resumes a waiting request would still need.
  h.service.reset();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCOMPARE(h.clock.activeTimers(), 0);
}

void ForexPricePollTest::publishesMatchedRowsWithLocalTime() {
  ForexSocketHarness h;
  h.server.on(
      "GET", kTickerPath,
      backend::Reply::json(Json{
          {"data", Json::array({row("EUR/USD", 1.1, 1.1002), row("gbpusd.m", 1.3, 1.3002), row("USDJPYM", 150, 150.02),
                                row("AUDUSD.pro", 0.6, 0.6002), row("NZDUSD", 0, 0), row("XAGUSD", 30, 30.1),
                                Json{{"symbol", "USDCAD"}, {"price", 1.35}, {"timestamp", 1'600'000'000}}})}}));
  QSignalSpy prices(h.service.get(), &ForexWebSocketService::pricesStream);
  startWithDefaults(h);
  QVERIFY(waitUntil([&] { return prices.size() == 4; }));
  QTest::qWait(30);
  QCOMPARE(prices.size(), 4);
  QStringList symbols;
  for (const auto& args : prices) {
    const auto tick = args[0].value<ForexPriceTick>();
    symbols.append(tick.symbol);
    QCOMPARE(tick.source, QString("rest"));
    QCOMPARE(*tick.timestamp, tick.symbol == "USDCAD" ? 1'600'000'000'000LL : h.clock.nowMs());
  }
  QCOMPARE(symbols, (QStringList{"EURUSD", "GBPUSD", "USDJPY", "USDCAD"}));
  QCOMPARE(h.service->latestPrices().size(), 4);

  // A published REST tick keeps the symbol fresh for the next cycle.
  h.clock.advance(900);
  QVERIFY(waitForAnswers(h, 2));
  QVERIFY(!h.tickerRequests()[1].contains("EURUSD"));
  QVERIFY(h.tickerRequests()[1].contains("AUDUSD"));
}

void ForexPricePollTest::recentSocketTickWinsOverRestRow() {
  ForexSocketHarness h;
  startWithDefaults(h);
  QVERIFY(waitForAnswers(h, 1));
  // The next answer comes late; meanwhile the socket ticks EURUSD, and USDJPY
  // ticks with a refused quote (fresh, but nothing stored).
  h.server.on("GET", kTickerPath,
              backend::Reply::json(Json{{"data", Json::array({row("EURUSD", 1.1002, 1.1004), row("USDJPY", 150, 150.02),
                                                              row("GBPUSD", 1.3, 1.3002)})}})
                  .after(400));
  QSignalSpy prices(h.service.get(), &ForexWebSocketService::pricesStream);
  h.clock.advance(900);
  QVERIFY(h.server.waitForRequests(2, 5000, kTickerPath));
  h.pushPrice("EURUSD", 1.1, 1.1002);
  h.pushPrice("USDJPY", 0, 150.02);
  h.clock.advance(500);
  QVERIFY(waitUntil([&] { return prices.size() == 2; }));
  QTest::qWait(30);
  QCOMPARE(prices.size(), 2);  // the socket's EURUSD and the REST GBPUSD
  QCOMPARE(prices[1][0].value<ForexPriceTick>().symbol, QString("GBPUSD"));
  const auto latest = h.service->latestPrices();
  QCOMPARE(latest.value("EURUSD").source, QString("websocket"));
  QCOMPARE(latest.value("USDJPY").source, QString("rest"));
  QCOMPARE(latest.value("USDJPY").price, 150.01);
}

void ForexPricePollTest::backfillsNewSubscriptionsAtOnce() {
  ForexSocketHarness h;
  startWithDefaults(h);
  QVERIFY(waitForAnswers(h, 1));
  h.pushPrice("EURUSD", 1.1, 1.1002);
  h.clock.advance(500);  // younger than 800 ms: no backfill for EURUSD
  await(h.service->subscribePrices({"eurusd", "gbpjpy"}));
  QVERIFY(waitForAnswers(h, 2));
  QCOMPARE(h.tickerRequests()[1], QStringList{"GBPJPY"});
  h.clock.advance(301);  // 801 ms after the tick, before the next cycle
  await(h.service->subscribePrices({"EURUSD"}));
  QVERIFY(waitForAnswers(h, 3));
  QCOMPARE(h.tickerRequests()[2], QStringList{"EURUSD"});
}
