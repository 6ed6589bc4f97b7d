/*
 * Follows a chart history request from the use case through the repository and the remote source
 * to a loopback HTTP server, and compares the points or failures that come back as short texts. A
 * test builds a rig, registers the server's reply, runs the use case and can then inspect the
 * request the server recorded. One test calls the remote source directly to see the exception the
 * upper layers turn into a failure. The last test needs no backend: it emits tickers on the
 * trading socket service and counts those that pass the feed.
 */
#include "features/exchange/exchange_chart_test.h"

#include <QSignalSpy>
#include <QTest>

#include "core/errors/exceptions.h"
#include "features/auth/backend_fixture.h"
#include "features/exchange/data/datasources/chart_remote_data_source.h"
#include "features/exchange/data/models/ohlcv_model.h"
#include "features/exchange/data/repositories/chart_repository_impl.h"
#include "features/exchange/data/services/trading_web_socket_service.h"
#include "features/exchange/domain/usecases/chart_usecases.h"
#include "support/failure_text.h"
#include "support/switchable_network_info.h"

using namespace qv;
using namespace qv::exchange;
using backend::Reply;

namespace {

const QString kChartPath = ChartRemoteDataSourceImpl::kPath;

// The chart repository over the loopback backend.
struct ChartRig {
  // The order of these members matters, as their initializers run from top to bottom: the remote
  // source takes the backend's API client, and the repository takes the remote source and the
  // network switch.
  test::BackendFixture backend;
  std::shared_ptr<test::SwitchableNetworkInfo> network = std::make_shared<test::SwitchableNetworkInfo>();
  std::shared_ptr<ChartRemoteDataSourceImpl> remote = std::make_shared<ChartRemoteDataSourceImpl>(backend.api);
  std::shared_ptr<ChartRepositoryImpl> repository = std::make_shared<ChartRepositoryImpl>(remote, network);

  explicit ChartRig(const QString& baseUrl = {}) : backend(std::make_shared<InMemorySecureStore>(), baseUrl) {}
  // The body runs before the members are destroyed, so requests still under way get the chance to
  // finish while the server and the client exist.
  ~ChartRig() {
    test::waitUntil([this] { return backend.api->requestsInFlight() == 0; });
  }

  // A later call replaces the earlier reply for the path, so one rig can serve several answers in
  // turn.
  void answer(const Reply& reply) { backend.server.on("GET", kChartPath, reply); }
  // With the default argument only the symbol is set. The timeframe and the limit then come from
  // the parameter type's own defaults, which the request shows as "1h" and 100.
  Result<QList<ChartDataPoint>> history(const GetChartHistoryParams& params = {"BTC/USDT"}) {
    GetChartHistoryUseCase useCase(repository);
    return test::await(useCase.call(params));
  }
  // Needs at least one request to have reached the chart path, since it takes the last entry of
  // the recorded list.
  QUrlQuery lastQuery() const { return backend.server.requestsTo(kChartPath).last().query; }
};

// Writes each point as time open/high/low/close and joins the points with semicolons. Numbers use
// the short form, so 1.0 reads "1"; volumes are not part of the text.
QString pointsText(const QList<ChartDataPoint>& points) {
  QStringList out;
  for (const ChartDataPoint& p : points)
    out << QStringLiteral("%1 %2/%3/%4/%5")
               .arg(p.time.toMSecsSinceEpoch())
               .arg(p.open)
               .arg(p.high)
               .arg(p.low)
               .arg(p.close);
  return out.join(u';');
}

// The prefix keeps an empty success apart from a failure: no points gives "points: " with nothing
// after it, while a failure reads like "Server: no pair".
QString outcomeText(const Result<QList<ChartDataPoint>>& result) {
  return result ? "points: " + pointsText(*result) : test::failureText(result);
}

QStringList queryKeys(const QUrlQuery& query) {
  QStringList keys;
  for (const auto& item : query.queryItems()) keys << item.first;
  return keys;
}

// Sets only the two fields the feed test looks at; the others keep their defaults.
TickerEntity tickerOf(const QString& symbol, double last) {
  TickerEntity t;
  t.symbol = symbol;
  t.last = last;
  return t;
}

}  // namespace

// The comparison covers the order of the list as well as its texts. Case counts here: "1m" is a
// minute and "1M" a month.
void ExchangeChartTest::timeframesCarryTheirIntervalsAndTexts() {
  QStringList intervals;
  for (ChartTimeframe t : allChartTimeframes()) intervals << chartTimeframeInterval(t);
  QCOMPARE(intervals,
           QStringList({"1m", "3m", "5m", "15m", "30m", "1h", "2h", "4h", "6h", "8h", "12h", "1d", "3d", "1w", "1M"}));
  QCOMPARE(chartTimeframeText(ChartTimeframe::oneMonth), "ChartTimeframe.oneMonth");
  QCOMPARE(chartTimeframeText(kDefaultChartTimeframe), "ChartTimeframe.oneHour");
  QCOMPARE(chartTypeText(ChartType::candlestick), "ChartType.candlestick");
}

void ExchangeChartTest::requestCarriesTheQueryInOrderWithSessionHeaders() {
  ChartRig rig;
  // The token has to be in the store before the request goes out, because the authorization header
  // checked below is built from it.
  static_cast<InMemorySecureStore&>(*rig.backend.secure).values().insert("access_token", "t");
  rig.answer(
      Reply::json(Json::parse(R"({"data": [[3600000, 1.1, 1.2, 1.0, 1.15, 500], [7200000, 2, 3, 1, 2.5, 1]]})")));

  const auto result = rig.history({"BTC/USDT"});
  QCOMPARE(outcomeText(result), "points: 3600000 1.1/1.2/1/1.15;7200000 2/3/1/2.5");
  const auto request = rig.backend.server.requestsTo(kChartPath).last();
  // The keys are compared as a list, so their order is checked, and "from" and "to" must be absent
  // when no range is given.
  QCOMPARE(queryKeys(request.query), QStringList({"symbol", "interval", "limit", "duration"}));
  QCOMPARE(request.query.queryItemValue("symbol"), "BTC/USDT");
  QCOMPARE(request.query.queryItemValue("interval"), "1h");
  QCOMPARE(request.query.queryItemValue("limit"), "100");
  // Without a range the duration is the limit times one hour in milliseconds: 100 * 3600000 =
  // 360000000.
  QCOMPARE(request.query.queryItemValue("duration"), "360000000");
  QCOMPARE(request.header("authorization"), "Bearer t");
  // Points are local times.
  QCOMPARE(result->first().time.timeSpec(), Qt::LocalTime);
  QCOMPARE(result->first().time, QDateTime::fromMSecsSinceEpoch(3600000));
}

void ExchangeChartTest::durationFollowsFromAndTo() {
  ChartRig rig;
  rig.answer(Reply::json(Json::array()));
  // The range starts at 0 to show that zero counts as a given bound and is sent. With both ends
  // present the duration is their difference, 3600000 - 0, whatever the timeframe and the limit
  // are.
  const GetTradingChartHistoryParams spot{"ETH/USDT", ChartTimeframe::oneMonth, 0, 3600000, 100};
  GetTradingChartHistoryUseCase trading(rig.repository);
  QVERIFY(test::await(trading.call(spot)).has_value());
  QUrlQuery query = rig.lastQuery();
  QCOMPARE(queryKeys(query), QStringList({"symbol", "interval", "from", "to", "limit", "duration"}));
  QCOMPARE(query.queryItemValue("interval"), "1M");
  QCOMPARE(query.queryItemValue("from"), "0");
  QCOMPARE(query.queryItemValue("to"), "3600000");
  QCOMPARE(query.queryItemValue("duration"), "3600000");

  // Only one end given: one hour per candle, and only that end is sent.
  GetChartHistoryParams onlyTo{"ETH/USDT", ChartTimeframe::oneMinute, std::nullopt, 3600000, 5};
  QVERIFY(rig.history(onlyTo).has_value());
  query = rig.lastQuery();
  QCOMPARE(queryKeys(query), QStringList({"symbol", "interval", "to", "limit", "duration"}));
  QCOMPARE(query.queryItemValue("interval"), "1m");
  // 5 candles * 3600000 ms = 18000000, although the timeframe is one minute.
  QCOMPARE(query.queryItemValue("duration"), "18000000");
}

void ExchangeChartTest::answersBecomePointsOrFailures_data() {
  QTest::addColumn<int>("status");
  QTest::addColumn<QString>("body");
  QTest::addColumn<QString>("outcome");
  // The source puts its own prefix before the parser's message; "Server: " in front comes from the
  // failure's kind.
  const QString tooShort = "Server: Unexpected error fetching chart history: OHLCV array must have at least 6 elements";
  QTest::newRow("bare list, seven integers") << 200 << "[[3600000, 1, 2, 0.5, 1.5, 10, 99]]"
                                             << "points: 3600000 1/2/0.5/1.5";
  QTest::newRow("real timestamp truncated") << 200 << "[[3600000.9, 1, 2, 0.5, 1.5, 10]]"
                                            << "points: 3600000 1/2/0.5/1.5";
  // This row and the next two hold no candle list where the source looks for one. They count as an
  // empty history, not as a failure.
  QTest::newRow("data not a list") << 200 << R"({"data": {"candles": []}})"
                                   << "points: ";
  QTest::newRow("other key") << 200 << R"({"result": [[1, 1, 1, 1, 1, 1]]})"
                             << "points: ";
  QTest::newRow("text body") << 200 << R"("candles")"
                             << "points: ";
  // One short candle fails the whole answer; no partial list is returned.
  QTest::newRow("four elements") << 200 << "[[3600000, 1, 2, 3]]" << tooShort;
  QTest::newRow("text element") << 200 << R"([[3600000, "1", 2, 3, 4, 5]])"
                                << "Server: Unexpected error fetching chart history: OHLCV element 1 is not a number";
  QTest::newRow("candle not a list") << 200 << R"({"data": [{"open": 1}]})"
                                     << "Server: Unexpected error fetching chart history: an OHLCV candle is not an "
                                        "array";
  // Of the success codes tried here, 200 alone is accepted, and it needs a body. 204 and 201 fail
  // even though their body is a valid empty list.
  QTest::newRow("204 with a body") << 204 << "[]"
                                   << "Server: Invalid response from chart history API";
  QTest::newRow("200 without a body") << 200 << ""
                                      << "Server: Invalid response from chart history API";
  QTest::newRow("201") << 201 << "[]"
                       << "Server: Invalid response from chart history API";
  // An error status shows the body's "message" when there is one. The next two rows lack it, one
  // having another key and one being plain text, and fall back to the fixed text.
  QTest::newRow("404 with a message") << 404 << R"({"message": "no pair"})"
                                      << "Server: no pair";
  QTest::newRow("500 without a message") << 500 << R"({"error": "x"})"
                                         << "Server: Chart history request failed";
  QTest::newRow("400 with a text body") << 400 << R"("bad")"
                                        << "Server: Chart history request failed";
}

void ExchangeChartTest::answersBecomePointsOrFailures() {
  QFETCH(int, status);
  QFETCH(QString, body);
  QFETCH(QString, outcome);
  ChartRig rig;
  rig.answer(test::jsonText(status, body));
  QCOMPARE(outcomeText(rig.history()), outcome);
}

// Calls the source beneath the repository, where the failure is still an exception and its code
// can be read.
void ExchangeChartTest::sourceFailuresCarryTheStatusAsCode() {
  ChartRig rig;
  const auto codeOf = [&rig](const Reply& reply) -> QString {
    rig.answer(reply);
    try {
      test::await(rig.remote->getChartHistory("BTC/USDT", ChartTimeframe::oneHour, std::nullopt, std::nullopt, 100));
    } catch (const ServerException& e) {
      // "none" marks an exception without a code, so that case cannot be mistaken for a call that
      // did not throw.
      return e.code().value_or("none");
    }
    return "no failure";
  };
  QCOMPARE(codeOf(test::jsonText(404, R"({"message": "no pair"})")), "404");
  QCOMPARE(codeOf(test::jsonText(204, "[]")), "204");
  // The status was 200, but the candle has two elements instead of six. A failure while reading
  // the answer carries the code 500.
  QCOMPARE(codeOf(test::jsonText(200, "[[1, 2]]")), "500");
}

void ExchangeChartTest::unreachableBackendIsANetworkFailure() {
  // The refused address replaces the loopback server's, so the connection itself fails while the
  // network switch still says connected.
  ChartRig rig(test::BackendFixture::refusedUrl());
  const auto result = rig.history();
  QVERIFY(!result);
  QCOMPARE(result.error().kind(), Failure::Kind::Network);
  QVERIFY2(result.error().message().startsWith("Network error: "), qPrintable(result.error().message()));
}

void ExchangeChartTest::offlineGivesNetworkFailureWithoutARequest() {
  ChartRig rig;
  // The count of 0 below shows that the repository asks the network switch first and leaves the
  // source alone when it is off.
  rig.network->connected = false;
  QCOMPARE(outcomeText(rig.history()), "Network: No internet connection");
  QCOMPARE(rig.backend.server.countTo(kChartPath), 0);
}

void ExchangeChartTest::volumesStayBesideTheirPoints() {
  ChartRig rig;
  rig.answer(test::jsonText(200, "[[3600000, 1, 2, 0.5, 1.5, 10, 99], [7200000, 1.5, 2, 1, 1.75, 12.5]]"));
  GetChartWithVolumeUseCase useCase(rig.repository);
  const auto result = test::await(useCase.call({"BTC/USDT"}));
  QVERIFY(result);
  QCOMPARE(pointsText(result->points), "3600000 1/2/0.5/1.5;7200000 1.5/2/1/1.75");
  // Volume i belongs to point i. The first candle's seventh value, 99, is ignored, so its volume
  // is 10.
  QCOMPARE(result->volumes, QList<double>({10.0, 12.5}));

  rig.answer(test::jsonText(200, "[[3600000, 1, 2, 3]]"));
  const auto failed = test::await(useCase.call({"BTC/USDT"}));
  QVERIFY(!failed);
  // The message is read from the failure itself here, so it lacks the "Server: " that the text
  // helper adds.
  QVERIFY(failed.error().message().startsWith("Unexpected error fetching chart history: "));
}

void ExchangeChartTest::candleWritesItsSixValues() {
  const OhlcvModel candle = OhlcvModel::fromArray(Json::parse("[3600000, 1, 2, 0.5, 1.5, 10]"));
  // The timestamp stays an integer while the prices and the volume are written as reals, so 1
  // becomes 1.0. The keys keep their insertion order.
  QCOMPARE(QString::fromStdString(candle.toJson().dump()),
           R"({"timestamp":3600000,"open":1.0,"high":2.0,"low":0.5,"close":1.5,"volume":10.0})");
  QVERIFY_THROWS_EXCEPTION(std::invalid_argument, OhlcvModel::fromArray(Json::parse("[1, 2, 3, 4, 5]")));
  // 1e300 is a valid JSON number but far outside the range of an integer timestamp, so it is
  // rejected by type.
  QVERIFY_THROWS_EXCEPTION(json::TypeError, OhlcvModel::fromArray(Json::parse("[1e300, 1, 1, 1, 1, 1]")));
}

void ExchangeChartTest::realtimeTickerFollowsOnePair() {
  auto socket = std::make_shared<TradingWebSocketService>();
  GetRealtimeTickerUseCase useCase(socket);
  const std::unique_ptr<RealtimeTickerFeed> feed = useCase.call("BTCUSDT");
  // The feed normalizes the pair it was asked for, so "BTCUSDT" is reported as "BTC/USDT".
  QCOMPARE(feed->symbol(), "BTC/USDT");
  QSignalSpy tickers(feed.get(), &RealtimeTickerFeed::ticker);
  emit socket->tickerStream(tickerOf("BTC/USDT", 1));
  emit socket->tickerStream(tickerOf("ETH/USDT", 2));
  emit socket->tickerStream(tickerOf("BTCUSDT", 3));
  // Both spellings of the pair pass and ETH/USDT is dropped, which leaves the first and third
  // tickers. No event loop runs between emitting and counting, so the delivery has to be direct.
  QCOMPARE(tickers.size(), 2);
  QCOMPARE(tickers.at(1).at(0).value<TickerEntity>().last, 3.0);
}
