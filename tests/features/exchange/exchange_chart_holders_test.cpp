/*
 * Checks the spot chart, the plain chart and the fullscreen panels against a local server that
 * answers history requests and pushes socket frames. A test builds a ChartHoldersRig, takes a
 * holder from its registry, adds events and waits for the state they lead to. Order matters:
 * answerChart must come before the load that needs it, and followPair before the first pushed
 * candle. The functions that read and merge live candles are also tested directly, without a
 * server.
 */
#include "features/exchange/exchange_chart_holders_test.h"

#include <QSignalSpy>
#include <QTest>

#include "features/exchange/data/datasources/chart_remote_data_source.h"
#include "features/exchange/data/services/trading_web_socket_service.h"
#include "features/exchange/domain/usecases/fullscreen_usecases.h"
#include "features/exchange/domain/usecases/order_usecases.h"
#include "features/exchange/exchange_start_up_rig.h"
#include "features/exchange/presentation/bloc/chart_bloc.h"
#include "features/exchange/presentation/bloc/fullscreen_bloc.h"
#include "features/exchange/presentation/bloc/trading_chart_bloc.h"
#include "support/failure_text.h"

using namespace qv;
using namespace qv::exchange;
using backend::Reply;
using test::stateAs;

namespace {

const QString kHoldersChartPath = ChartRemoteDataSourceImpl::kPath;
const QString kHoldersSocketPath = QString::fromLatin1(TradingWebSocketService::kPath);
constexpr qint64 kHour = 3'600'000;
// The rig's clock stands 800,000 ms past a full hour, so kNow - kNow % kHour is 1,699,999,200,000,
// the start of the running hour.
constexpr qint64 kNow = 1'700'000'000'000;

// `count` hourly candles ending at `lastTime`: candle i opens at 100 + i and closes at 100.5 + i.
Json candles(int count, qint64 lastTime = kNow - kNow % kHour, double firstOpen = 100) {
  Json out = Json::array();
  for (int i = 0; i < count; ++i) {
    // Oldest first: with `count` 3, candle 0 lies two hours before `lastTime` and candle 2 falls
    // on it.
    const qint64 time = lastTime - (count - 1 - i) * kHour;
    // Only the first open can be set, and it is the base from which the change in percent is
    // measured.
    const double open = i == 0 ? firstOpen : 100 + i;
    // The row order is time, open, high, low, close, volume. With 100 candles the last one, i =
    // 99, closes at 199.5.
    out.push_back(Json::array({time, open, 102.0 + i, 99.0 + i, 100.5 + i, 10.0 + i}));
  }
  return out;
}

struct ChartHoldersRig {
  test::StartUpRig rig;

  // With the clock fixed, the from and to of a history request can be compared exactly.
  ChartHoldersRig() { rig.clock.setNow(kNow); }
  void answerChart(const Reply& reply) { rig.server.on("GET", kHoldersChartPath, reply); }
  // True once the connect call has succeeded and the server has seen four frames on the socket
  // path. Tests check it before they push, so that the connection is up when a candle is sent.
  bool followPair(const QString& symbol) {
    auto connect = rig.registry.get<ConnectTradingWebSocketUseCase>();
    return test::await(connect->call(symbol)).has_value() && rig.server.waitForFrames(4, 5000, kHoldersSocketPath);
  }
  // The pair is fixed to BTC/USDT and the volume to 5.5; the interval is part of the stream name,
  // by which a chart tells its own candles from others.
  void pushCandle(qint64 time, double open, double close, const char* interval = "1h") {
    rig.server.push(kHoldersSocketPath, Json{{"stream", std::string("ohlcv:BTC/USDT:") + interval},
                                             {"data", Json::array({time, open, close + 1.5, open - 1.5, close, 5.5})}});
  }
};

// The state as the trader meets it: which view, with how many candles, live or not.
QString spotChartText(const TradingChartBloc& chart) {
  const TradingChartState& s = chart.state();
  // Taken from the chart and not from the state, so a feed left running behind a closed view shows
  // up in the text.
  const QString live = chart.followsSocket() ? QStringLiteral(", live") : QString();
  if (const auto* expanded = std::get_if<TradingChartExpanded>(&s))
    return QStringLiteral("Expanded(%1 candles%2)").arg(expanded->chartData.size()).arg(live);
  if (const auto* loading = std::get_if<TradingChartLoading>(&s)) return "Loading(" + loading->symbol + live + ")";
  if (const auto* collapsed = std::get_if<TradingChartCollapsed>(&s))
    return "Collapsed(" + collapsed->symbol + live + ")";
  if (const auto* error = std::get_if<TradingChartError>(&s)) return "Error(" + error->message + live + ")";
  // A state that matches none of the cases above is shown as Initial.
  return "Initial" + live;
}

// The last `count` candles as hours before `last` with their closes: "-2h 150.75".
QString lastHoursText(const QList<ChartDataPoint>& points, qint64 last, int count) {
  QStringList out;
  // Times become whole hours relative to `last`: with `last` at hour 2, a point at hour 0 prints
  // as "-2h" and the newest as "0h".
  for (const ChartDataPoint& p : points.mid(points.size() - count))
    out << QStringLiteral("%1h %2").arg((p.time.toMSecsSinceEpoch() - last) / kHour).arg(p.close);
  return out.join(", ");
}

// The other prices follow from `close`: 20 gives open 19, high 21 and low 18.
TradingChartRealtimeDataReceived candleAt(qint64 time, double close) {
  return {time, close - 1, close + 1, close - 2, close};
}

}  // namespace

// Qt Test runs init before and cleanup after each test and each data row, so a configuration set
// in one does not reach the next.
void ExchangeChartHoldersTest::init() {
  AppConfig::resetForTesting();
}

void ExchangeChartHoldersTest::cleanup() {
  AppConfig::resetForTesting();
}

void ExchangeChartHoldersTest::spotChartExpandsFromTheBackendAndStaysLive() {
  ChartHoldersRig holders;
  holders.answerChart(Reply::json(candles(100)));
  QVERIFY(holders.followPair("BTC/USDT"));
  auto chart = holders.rig.registry.get<TradingChartBloc>();
  QList<TradingChartState> states;
  // Every emitted state is kept, so the test can check the way through Loading and not only the
  // end.
  QObject::connect(chart.get(), &StateHolderBase::changed, [&] { states << chart->state(); });
  chart->add(TradingChartInitialized{"BTC/USDT"});
  chart->add(TradingChartExpansionToggled{});
  QVERIFY(test::waitUntil([&] { return states.size() == 2; }));
  QCOMPARE(states.at(0), TradingChartState(TradingChartLoading{"BTC/USDT"}));
  const TradingChartExpanded expanded = std::get<TradingChartExpanded>(states.at(1));
  QCOMPARE(expanded.chartData.size(), 100);
  QCOMPARE(expanded.currentPrice, 199.5);
  // The change runs from the first open, 100, to the last close, 199.5, which is 99.5 percent.
  QCOMPARE(expanded.priceChangePercent, (199.5 - 100) / 100 * 100);
  QCOMPARE(expanded.timeframe, ChartTimeframe::oneHour);
  const QUrlQuery query = holders.rig.server.requestsTo(kHoldersChartPath).last().query;
  QCOMPARE(query.queryItemValue("symbol"), "BTC/USDT");
  QCOMPARE(query.queryItemValue("interval"), "1h");
  // The window is the limit times the timeframe: 100 candles of 3,600,000 ms reach 360,000,000 ms
  // back from the clock.
  QCOMPARE(query.queryItemValue("from"), QString::number(kNow - 360'000'000));
  QCOMPARE(query.queryItemValue("to"), QString::number(kNow));
  QCOMPARE(query.queryItemValue("limit"), "100");
  QCOMPARE(query.queryItemValue("duration"), "360000000");
  QVERIFY(chart->followsSocket());

  // The running hour's candle replaces the last point.
  const qint64 last = expanded.chartData.back().time.toMSecsSinceEpoch();
  holders.pushCandle(last, 199.25, 210.25);
  QVERIFY(test::waitUntil([&] { return stateAs<TradingChartExpanded>(chart)->currentPrice == 210.25; }));
  QCOMPARE(stateAs<TradingChartExpanded>(chart)->chartData.size(), 100);
  QCOMPARE(stateAs<TradingChartExpanded>(chart)->chartData.back().open, 199.25);
  // A four-hour feed is not this chart's.
  holders.pushCandle(last + kHour, 1.25, 2.25, "4h");
  // The next hour appends; the oldest goes and the change follows the new first open.
  holders.pushCandle(last + kHour, 210.25, 220.5);
  QVERIFY(test::waitUntil([&] { return stateAs<TradingChartExpanded>(chart)->currentPrice == 220.5; }));
  const auto* moved = stateAs<TradingChartExpanded>(chart);
  QCOMPARE(moved->chartData.size(), 100);
  // The series stays at 100 points, so the former second candle, with open 101, is now the first.
  QCOMPARE(moved->chartData.front(), expanded.chartData.at(1));
  QCOMPARE(moved->chartData.back().time.toMSecsSinceEpoch(), last + kHour);
  // The base moved with it: from 101 to 220.5 is about 118.3 percent. Keeping the old base of 100
  // would give 120.5.
  QCOMPARE(moved->priceChangePercent, (220.5 - 101) / 101 * 100);

  // Collapsed, the chart stops listening.
  chart->add(TradingChartExpansionToggled{});
  // Collapsing takes effect inside add, so the state is checked without waiting.
  QCOMPARE(chart->state(), TradingChartState(TradingChartCollapsed{"BTC/USDT"}));
  QVERIFY(!chart->followsSocket());
  // Counted after the collapse, so a state caused by the push below would raise the number.
  const int shown = states.size();
  holders.pushCandle(last + 2 * kHour, 1.25, 2.25);
  QVERIFY(holders.rig.server.waitForFrames(4, 100, kHoldersSocketPath));
  // Runs the handlers of events already queued before the count is compared.
  QCoreApplication::processEvents();
  QCOMPARE(states.size(), shown);
  chart->add(TradingChartReset{});
  QCOMPARE(chart->state(), TradingChartState(TradingChartInitial{}));
  QVERIFY(!chart->isExpanded());
}

void ExchangeChartHoldersTest::spotChartHistoryFailures_data() {
  QTest::addColumn<int>("status");
  QTest::addColumn<QByteArray>("body");
  QTest::addColumn<QString>("message");
  // An empty list is a successful answer to the server but an error to the chart, and its message
  // has no "Failed to load" prefix.
  QTest::newRow("empty history") << 200 << QByteArray("[]") << "No chart data available for this timeframe";
  QTest::newRow("server refusal") << 500 << QByteArray(R"({"message":"Chart offline"})")
                                  << "Failed to load chart data: Chart offline";
}

void ExchangeChartHoldersTest::spotChartHistoryFailures() {
  QFETCH(int, status);
  QFETCH(QByteArray, body);
  QFETCH(QString, message);
  ChartHoldersRig holders;
  holders.answerChart(Reply::json(json::parse(body), status));
  auto chart = holders.rig.registry.get<TradingChartBloc>();
  chart->add(TradingChartInitialized{"ETH/USDT"});
  chart->add(TradingChartExpansionToggled{});
  QVERIFY(test::waitUntil([&] { return stateAs<TradingChartError>(chart) != nullptr; }));
  // The error state keeps the pair as well as the message.
  QCOMPARE(*stateAs<TradingChartError>(chart), (TradingChartError{message, "ETH/USDT"}));
  QVERIFY(!chart->followsSocket());
}

void ExchangeChartHoldersTest::spotChartHistoryAnsweredAfterACollapseIsDropped_data() {
  QTest::addColumn<bool>("reset");
  QTest::newRow("collapsed") << false;
  QTest::newRow("reset") << true;
}

// The trader closes the chart before its history comes: the late answer opens
// nothing, starts no live feed, and the next tap opens the chart again.
void ExchangeChartHoldersTest::spotChartHistoryAnsweredAfterACollapseIsDropped() {
  QFETCH(bool, reset);
  ChartHoldersRig holders;
  // The server keeps this answer until releaseHeld, which fixes the order: request sent, chart
  // closed, answer received.
  holders.answerChart(Reply::json(candles(100)).heldBack());
  QVERIFY(holders.followPair("BTC/USDT"));
  auto chart = holders.rig.registry.get<TradingChartBloc>();
  chart->add(TradingChartInitialized{"BTC/USDT"});
  chart->add(TradingChartExpansionToggled{});
  // The chart may be closed only once the request has reached the server; otherwise there might be
  // no late answer to drop.
  QVERIFY(holders.rig.server.waitForRequests(1, 5000, kHoldersChartPath));
  // Both branches are wrapped in TradingChartEvent because the conditional operator needs a common
  // type for its two sides.
  chart->add(reset ? TradingChartEvent(TradingChartReset{}) : TradingChartEvent(TradingChartExpansionToggled{}));
  const QString closed = reset ? QStringLiteral("Initial") : QStringLiteral("Collapsed(BTC/USDT)");
  QCOMPARE(spotChartText(*chart), closed);

  QCOMPARE(holders.rig.server.releaseHeld(), 1);
  // Waits for the load's handler to end and not for a new state, because the right outcome is that
  // the state does not change.
  QVERIFY(test::waitUntil([&] { return chart->runningHandlers() == 0; }));
  QCOMPARE(spotChartText(*chart), closed);
  QVERIFY(!chart->isExpanded());

  // The next tap opens the chart, with a history of its own.
  holders.answerChart(Reply::json(candles(3)));
  chart->add(TradingChartExpansionToggled{});
  // In the reset row the state was Initial, yet the tap loads BTC/USDT: a reset clears the view
  // but the chart still knows its pair.
  QCOMPARE(spotChartText(*chart), QStringLiteral("Loading(BTC/USDT)"));
  QVERIFY(test::waitUntil([&] { return stateAs<TradingChartExpanded>(chart) != nullptr; }));
  // Three candles tell this history from the dropped one, which had 100.
  QCOMPARE(spotChartText(*chart), QStringLiteral("Expanded(3 candles, live)"));
}

// The feed sends again a candle of an hour the chart already holds (a late
// close of an earlier hour): that hour changes in place, the newest stays last.
void ExchangeChartHoldersTest::spotChartLiveCandleOfAnHourHeldUpdatesThatHour() {
  ChartHoldersRig holders;
  holders.answerChart(Reply::json(candles(100)));
  QVERIFY(holders.followPair("BTC/USDT"));
  auto chart = holders.rig.registry.get<TradingChartBloc>();
  chart->add(TradingChartInitialized{"BTC/USDT"});
  chart->add(TradingChartExpansionToggled{});
  QVERIFY(test::waitUntil([&] { return stateAs<TradingChartExpanded>(chart) != nullptr; }));
  // A copy, not a pointer, because the old series is compared with the new one after the state has
  // changed.
  const TradingChartExpanded before = *stateAs<TradingChartExpanded>(chart);
  const qint64 last = before.chartData.back().time.toMSecsSinceEpoch();

  int changes = 0;
  QObject::connect(chart.get(), &StateHolderBase::changed, [&] { ++changes; });
  // Two hours back from index 99 is index 97, whose close goes from 100.5 + 97 = 197.5 to 150.75.
  holders.pushCandle(last - 2 * kHour, 197.25, 150.75);
  // The current price does not move in this step, so the wait is on the number of changes.
  QVERIFY(test::waitUntil([&] { return changes == 1; }));
  const TradingChartExpanded after = *stateAs<TradingChartExpanded>(chart);
  QCOMPARE(after.chartData.size(), 100);
  QCOMPARE(lastHoursText(after.chartData, last, 4), "-3h 196.5, -2h 150.75, -1h 198.5, 0h 199.5");
  QCOMPARE(after.chartData.front(), before.chartData.front());
  QCOMPARE(after.chartData.at(97).open, 197.25);
  // The price is still the newest hour's close.
  QCOMPARE(after.currentPrice, before.currentPrice);
  QCOMPARE(after.priceChangePercent, before.priceChangePercent);

  // A candle older than the 100 kept hours leaves the series as it is.
  holders.pushCandle(last - 100 * kHour, 1.25, 2.25);
  // The oldest kept hour is `last` - 99h, so the candle pushed above is one hour too old. This
  // second push changes the price, which gives the test something to wait for after the ignored
  // candle.
  holders.pushCandle(last, 199.25, 205.5);
  QVERIFY(test::waitUntil([&] { return stateAs<TradingChartExpanded>(chart)->currentPrice == 205.5; }));
  const auto* latest = stateAs<TradingChartExpanded>(chart);
  QCOMPARE(latest->chartData.size(), 100);
  QCOMPARE(latest->chartData.front(), before.chartData.front());
  QCOMPARE(lastHoursText(latest->chartData, last, 3), "-2h 150.75, -1h 198.5, 0h 205.5");
}

void ExchangeChartHoldersTest::liveCandleMapsAreReadStrictly_data() {
  QTest::addColumn<QByteArray>("map");
  QTest::addColumn<bool>("taken");
  QTest::newRow("one-hour stream")
      << QByteArray(R"({"timestamp":7200000,"open":1.5,"high":2.5,"low":1.0,"close":2.0,"stream":"ohlcv:BTC/USDT:1h"})")
      << true;
  // A stream is checked only when the map names one; without it the candle is taken.
  QTest::newRow("no stream") << QByteArray(R"({"timestamp":7200000,"open":1.5,"high":2.5,"low":1.0,"close":2.0})")
                             << true;
  // The fields are the same as in the first row; the interval at the end of the stream name alone
  // makes the difference.
  QTest::newRow("four-hour stream")
      << QByteArray(R"({"timestamp":7200000,"open":1.5,"high":2.5,"low":1.0,"close":2.0,"stream":"ohlcv:BTC/USDT:4h"})")
      << false;
  // Prices must be JSON reals, so 1 is refused where 1.5 is taken.
  QTest::newRow("open as an integer") << QByteArray(
                                             R"({"timestamp":7200000,"open":1,"high":2.5,"low":1.0,"close":2.0})")
                                      << false;
  // The timestamp has the opposite rule: it must be an integer, and 7200000.5 is refused, not
  // rounded.
  QTest::newRow("timestamp as a real") << QByteArray(
                                              R"({"timestamp":7200000.5,"open":1.5,"high":2.5,"low":1.0,"close":2.0})")
                                       << false;
  QTest::newRow("close missing") << QByteArray(R"({"timestamp":7200000,"open":1.5,"high":2.5,"low":1.0})") << false;
  // A batch keeps its candles in a list and has no price fields at the top, so it is refused even
  // on the one-hour stream.
  QTest::newRow("batch") << QByteArray(R"({"candles":[[7200000,1,2,1,2,1]],"stream":"ohlcv:BTC/USDT:1h"})") << false;
}

void ExchangeChartHoldersTest::liveCandleMapsAreReadStrictly() {
  QFETCH(QByteArray, map);
  QFETCH(bool, taken);
  const auto candle = liveCandleOf(json::parse(map));
  QCOMPARE(candle.has_value(), taken);
  // A refused map gives an empty optional, so the value is read only when one is expected.
  if (taken) QCOMPARE(*candle, (TradingChartRealtimeDataReceived{7'200'000, 1.5, 2.5, 1.0, 2.0}));
}

void ExchangeChartHoldersTest::liveCandlesReplaceOrAppend() {
  QList<ChartDataPoint> three;
  // Hours 0, 1 and 2 since the epoch, each with open 10 and close 11.
  for (int i = 0; i < 3; ++i) three << ChartDataPoint{QDateTime::fromMSecsSinceEpoch(i * kHour), 10, 12, 9, 11};
  // Hour 3 lies past the end and is appended, giving 4 points; hour 2 on the next line is already
  // the last point, so the size stays 3.
  QCOMPARE(withLiveCandle(three, candleAt(3 * kHour, 20)).size(), 4);
  QCOMPARE(withLiveCandle(three, candleAt(2 * kHour, 20)).size(), 3);
  QCOMPARE(withLiveCandle({}, candleAt(0, 20)).size(), 0);  // nothing to keep live
  // An hour missing from the series goes in at its place.
  QList<ChartDataPoint> gap = three;
  gap.removeAt(1);
  // The gap leaves hours 0 and 2, and the new close 20 must stand between them: order by time is
  // kept, not order of arrival.
  QCOMPARE(lastHoursText(withLiveCandle(gap, candleAt(kHour, 20)), 2 * kHour, 3), "-2h 11, -1h 20, 0h 11");
  QList<ChartDataPoint> zeroOpen = three;
  zeroOpen.front().open = 0;
  // A first open of 0 cannot be divided by, so the change is given as 0.
  QCOMPARE(seriesChangePercent(zeroOpen), 0.0);
  // From the first open, 10, to the last close, 11, is 10 percent.
  QCOMPARE(seriesChangePercent(three), 10.0);
}

void ExchangeChartHoldersTest::chartLoadsPointsAndVolumes() {
  ChartHoldersRig holders;
  holders.answerChart(Reply::json(candles(3)));
  auto chart = holders.rig.registry.get<ChartBloc>();
  QSignalSpy changes(chart.get(), &StateHolderBase::changed);
  // Before a load there is no loaded chart to change, so these two events must pass without a
  // state change.
  chart->add(ChartVolumeToggled{});
  chart->add(ChartStartRealtimeRequested{});
  QCOMPARE(changes.size(), 0);
  chart->add(ChartLoadRequested{"BTC/USDT"});
  // The loading state is set inside add, so it can be checked before the answer comes.
  QVERIFY(std::holds_alternative<ChartLoading>(chart->state()));
  chart->add(ChartVolumeToggled{});  // still loading: nothing
  QVERIFY(test::waitUntil([&] { return stateAs<ChartLoaded>(chart) != nullptr; }));
  const ChartLoaded loaded = *stateAs<ChartLoaded>(chart);
  QCOMPARE(loaded.symbol, "BTC/USDT");
  QCOMPARE(loaded.points.size(), 3);
  // These are the sixth column of the history rows, 10 + i, in the order of the points.
  QCOMPARE(loaded.volumes, QList<double>({10, 11, 12}));
  QVERIFY(loaded.showVolume);
  const QUrlQuery query = holders.rig.server.requestsTo(kHoldersChartPath).last().query;
  QCOMPARE(query.queryItemValue("limit"), "100");
  QCOMPARE(query.queryItemValue("interval"), "1h");

  chart->add(ChartVolumeToggled{});
  QVERIFY(!stateAs<ChartLoaded>(chart)->showVolume);
  chart->add(ChartIndicatorToggled{"rsi"});
  chart->add(ChartIndicatorToggled{"ema"});
  // rsi was added first but comes second: the list is kept sorted, not in the order of the
  // toggles.
  QCOMPARE(stateAs<ChartLoaded>(chart)->activeIndicators, QStringList({"ema", "rsi"}));
  // The first toggle removes rsi and the second puts it back, in its sorted place.
  chart->add(ChartIndicatorToggled{"rsi"});
  chart->add(ChartIndicatorToggled{"rsi"});
  QCOMPARE(stateAs<ChartLoaded>(chart)->activeIndicators, QStringList({"ema", "rsi"}));

  // A new timeframe loads again with its interval; a history load has no volumes.
  chart->add(ChartTimeframeChanged{ChartTimeframe::fourHours});
  QVERIFY(test::waitUntil([&] { return stateAs<ChartLoaded>(chart) != nullptr; }));
  QCOMPARE(holders.rig.server.requestsTo(kHoldersChartPath).last().query.queryItemValue("interval"), "4h");
  QCOMPARE(stateAs<ChartLoaded>(chart)->timeframe, ChartTimeframe::fourHours);
  chart->add(ChartHistoryLoadRequested{});
  QVERIFY(test::waitUntil([&] { return stateAs<ChartLoaded>(chart) != nullptr; }));
  QCOMPARE(stateAs<ChartLoaded>(chart)->points.size(), 3);
  QVERIFY(stateAs<ChartLoaded>(chart)->volumes.isEmpty());

  // Cleanup forgets the pair and emits nothing.
  const int before = changes.size();
  chart->add(ChartCleanupRequested{});
  QCOMPARE(changes.size(), before);
  QCOMPARE(chart->currentSymbol(), "");
}

void ExchangeChartHoldersTest::chartFailuresEndInChartError() {
  ChartHoldersRig holders;
  holders.answerChart(Reply::json(Json{{"message", "Chart offline"}}, 500));
  struct Case {
    ChartEvent event;
    QString message;
  };
  // The server's message is the same each time; the prefix tells which event failed, so a wrong
  // prefix shows as a mismatch.
  const QList<Case> cases = {{ChartLoadRequested{"BTC/USDT"}, "Failed to load chart data: Chart offline"},
                             {ChartHistoryLoadRequested{}, "Failed to load chart history: Chart offline"},
                             {ChartSymbolChanged{"ETH/USDT"}, "Error during symbol change: Chart offline"}};
  for (const Case& c : cases) {
    auto chart = holders.rig.registry.get<ChartBloc>();
    QList<ChartState> states;
    QObject::connect(chart.get(), &StateHolderBase::changed, [&] { states << chart->state(); });
    chart->add(c.event);
    QVERIFY(test::waitUntil([&] { return chart->runningHandlers() == 0; }));
    // The whole list is compared, so a state too many, or a missing Loading, fails as well.
    QCOMPARE(states, QList<ChartState>({ChartLoading{}, ChartError{ServerFailure(c.message)}}));
  }
}

void ExchangeChartHoldersTest::chartFollowsTheSocketWhileLive() {
  ChartHoldersRig holders;
  // The start of the running hour and the time of the last history candle: a push at this time
  // replaces that point, and one an hour later appends.
  const qint64 last = kNow - kNow % kHour;
  holders.answerChart(Reply::json(candles(3, last)));
  QVERIFY(holders.followPair("BTC/USDT"));
  auto chart = holders.rig.registry.get<ChartBloc>();
  chart->add(ChartLoadRequested{"BTC/USDT"});
  QVERIFY(test::waitUntil([&] { return stateAs<ChartLoaded>(chart) != nullptr; }));
  // This chart goes live on an event of its own, while the spot chart follows the socket once it
  // is expanded.
  chart->add(ChartStartRealtimeRequested{});
  QVERIFY(stateAs<ChartLoaded>(chart)->isRealtime);
  holders.pushCandle(last, 102.25, 150.5);
  QVERIFY(test::waitUntil([&] { return stateAs<ChartLoaded>(chart)->points.back().close == 150.5; }));
  QCOMPARE(stateAs<ChartLoaded>(chart)->points.size(), 3);
  // Volumes move along with the points: the 12 from the history gives way to the pushed 5.5.
  QCOMPARE(stateAs<ChartLoaded>(chart)->volumes.back(), 5.5);
  holders.pushCandle(last + kHour, 150.5, 151.5);
  QVERIFY(test::waitUntil([&] { return stateAs<ChartLoaded>(chart)->points.size() == 4; }));
  holders.rig.server.push(kHoldersSocketPath, Json{{"stream", "ticker"}, {"data", Json{{"last", 152.25}}}});
  // The pushed candles closed at 150.5 and 151.5, so a last price of 152.25 can only have come
  // from the ticker frame.
  QVERIFY(test::waitUntil([&] { return stateAs<ChartLoaded>(chart)->lastPrice == 152.25; }));

  chart->add(ChartStopRealtimeRequested{});
  QVERIFY(!chart->followsLiveData());
  QVERIFY(!stateAs<ChartLoaded>(chart)->isRealtime);
  // Started again so that close() has a live feed to end; after the stop above, the last check
  // would hold anyway.
  chart->add(ChartStartRealtimeRequested{});
  chart->close();
  QVERIFY(!chart->followsLiveData());
}

void ExchangeChartHoldersTest::fullscreenTogglesItsPanels() {
  ChartHoldersRig holders;
  auto& registry = holders.rig.registry;
  // Asking the registry twice must hand back the same instance.
  QCOMPARE(registry.get<ManageFullscreenStateUseCase>(), registry.get<ManageFullscreenStateUseCase>());
  QCOMPARE(registry.get<GetRecentTradesUseCase>(), registry.get<GetRecentTradesUseCase>());
  // The call ends in a failure, not in an empty list that would look like a pair without trades.
  QCOMPARE(test::failureText(test::await(registry.get<GetRecentTradesUseCase>()->call("BTC/USDT"))),
           "Unknown: Recent trades is not available: the backend call is not defined");

  auto fullscreen = registry.get<FullscreenBloc>();
  QSignalSpy changes(fullscreen.get(), &StateHolderBase::changed);
  // Nothing is loaded yet, so the toggle is ignored and does not carry over: all three panels are
  // on after the initialization.
  fullscreen->add(FullscreenOrderBookToggled{});
  QCOMPARE(changes.size(), 0);
  fullscreen->add(FullscreenStateInitialized{});
  QCOMPARE(fullscreen->state(), FullscreenBlocState(FullscreenLoaded{{true, true, true}}));
  fullscreen->add(FullscreenOrderBookToggled{});
  fullscreen->add(FullscreenTradingInfoToggled{});
  // The flags stand for trading panel, order book and trading info, in this order; the two toggles
  // switched off the second and third.
  QCOMPARE(fullscreen->state(), FullscreenBlocState(FullscreenLoaded{{true, false, false}}));
  fullscreen->add(FullscreenTradingPanelToggled{});
  fullscreen->add(FullscreenOrderBookToggled{});
  // The order book was off, so its second toggle turns it on again, while the trading info stays
  // off.
  QCOMPARE(fullscreen->state(), FullscreenBlocState(FullscreenLoaded{{false, true, false}}));
}
