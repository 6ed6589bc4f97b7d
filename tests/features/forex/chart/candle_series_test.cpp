/*
 * Drives CandleSeries through first loads, older pages, live ticks, interval switches and
 * disposal, and checks the candles, flags and cache that result. History comes either over HTTP,
 * from a loopback backend through ForexService, or from ScriptedFetch, a coroutine inside the
 * process that counts its calls and can answer late. Time comes from a ManualClock, so bar
 * boundaries, the 32 ms merge window and delayed answers happen exactly when a test advances it.
 * Tests load a series first and then pan it or feed it ticks, because both build on the loaded
 * candles. The clock, cache and fetch are declared before the series that uses them and so outlive
 * it.
 */
#include "features/forex/chart/candle_series_test.h"

#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTest>

#include "backend/loopback_backend.h"
#include "core/config/app_config.h"
#include "core/errors/exceptions.h"
#include "core/network/api_client.h"
#include "core/storage/in_memory_secure_store.h"
#include "features/forex/chart/data/candle_series.h"
#include "features/forex/chart/data/forex_candle_history.h"
#include "features/forex/chart/domain/chart_history_policy.h"
#include "features/forex/data/models/forex_price_tick.h"
#include "features/forex/data/services/forex_service.h"
#include "support/test_support.h"

using namespace qv;

namespace {

// 15 min × 60 s × 1000 ms, the bar length of the series LoopbackChart builds.
constexpr qint64 kM15 = 900'000;

// Rows one bar apart from `first`, gently moving around `base` so that the
// cleaning rules leave them as they are.
Json barRows(qint64 first, int count, qint64 stepMs, double base = 1.1) {
  Json rows = Json::array();
  for (int i = 0; i < count; ++i) {
    const double close = base + 0.0001 * (i % 5);
    // The order is time, open, high, low, close, volume. Row 399 of a 400-bar answer has close
    // base + 0.0004 and volume 10 + 399 = 409, values that later checks rely on.
    rows.push_back(Json::array({first + i * stepMs, base, close + 0.0002, base - 0.0002, close, 10 + i}));
  }
  return rows;
}

// The forex REST client against a loopback backend, as the chart page binds it.
struct ForexHistorySource {
  std::shared_ptr<ApiClient> client;
  std::shared_ptr<ForexService> service;

  // The configuration is static state, so anything left from an earlier test is reset before the
  // new one is written. Both base URLs name the loopback server, so a fallback attempt lands there
  // too.
  ForexHistorySource(const backend::LoopbackBackend& server, Clock& clock) {
    AppConfig::resetForTesting();
    AppConfig::initialize(test::writeTempConfig(
        Json{{"baseUrl", json::toStd(server.baseUrl())}, {"fallbackBaseUrl", json::toStd(server.baseUrl())}}));
    client =
        std::make_shared<ApiClient>(std::make_shared<QNetworkAccessManager>(), std::make_shared<InMemorySecureStore>());
    service = std::make_shared<ForexService>(client, clock);
  }
  // Clears the static configuration again, so the next test does not inherit this server's
  // address.
  ~ForexHistorySource() { AppConfig::resetForTesting(); }

  void bind(CandleSeries& series) const { bindForexCandleHistory(series, service); }
};

// Serves bars of the asked interval: the newest 400 without a window, else the
// bars inside it.
void serveBars(backend::LoopbackBackend& server, Clock& clock) {
  server.on("GET", "/api/forex/chart", [&clock](const backend::RecordedRequest& r) {
    const qint64 step = ChartHistoryPolicy::intervalMs(r.query.queryItemValue("interval"));
    if (r.query.hasQueryItem("from")) {
      const qint64 from = r.query.queryItemValue("from").toLongLong();
      const qint64 to = r.query.queryItemValue("to").toLongLong();
      // Rounds up to the first bar start inside the window. An M15 page asked from oldest - 1 -
      // 360 bars therefore begins at oldest - 360 bars.
      const qint64 first = (from + step - 1) / step * step;
      // The + 1 counts the first bar as well: with `to` at oldest - 1 the division gives 359, so
      // 360 rows go out.
      return backend::Reply::json({{"data", barRows(first, int((to - first) / step) + 1, step)}});
    }
    // Read at each request, so advancing the clock moves the newest bar. Rounding down to the bar
    // start turns 10:07 into 10:00 for M15.
    const qint64 newest = clock.nowMs() / step * step;
    return backend::Reply::json({{"data", barRows(newest - 399 * step, 400, step)}});
  });
}

// A fetch inside the process that answers `rows` at once, or after `delayMs` on the clock.
struct ScriptedFetch {
  Clock* clock = nullptr;
  std::function<Json(QString, qint64, qint64)> answer;
  qint64 delayMs = 0;
  int calls = 0;

  // The parameters are taken by value because they must survive in the coroutine while it waits on
  // the clock.
  QCoro::Task<Json> get(QString interval, qint64 fromMs, qint64 toMs) {
    // Counted before the wait, so a request that is still pending already shows in `calls`.
    ++calls;
    // Read once per call: a test may change delayMs while this request waits and so affect only
    // later requests.
    const qint64 delay = delayMs;
    if (delay > 0) co_await clock->delay(delay);
    // The answer is built after the delay, so a lambda that reads the clock sees the time of the
    // answer, not of the request.
    co_return answer(interval, fromMs, toMs);
  }
  CandleSeries::FetchHistory binding() {
    // Captures `this`, so the fetch object must stay in place and outlive the series it is bound
    // to.
    return [this](QString i, qint64 f, qint64 t) { return get(i, f, t); };
  }
};

// Ticks reach the chart as the price socket delivers them.
ChartTick tick(const QString& symbol, double price, std::optional<qint64> at) {
  // Goes through ChartTick::from instead of filling a ChartTick by hand, so the conversion is
  // exercised too. A null `at` leaves the pushed tick without a timestamp.
  ForexPriceTick pushed;
  pushed.symbol = symbol;
  pushed.price = price;
  pushed.timestamp = at;
  return ChartTick::from(pushed);
}

// The match is dereferenced unchecked, so `api` must be a known interval. Case matters: "1m" is
// one minute and "1M" one month.
ForexChartInterval intervalOf(const char* api) {
  return *matchInterval(QString::fromLatin1(api));
}

// An EURUSD M15 series whose history comes over HTTP from a loopback backend.
struct LoopbackChart {
  backend::LoopbackBackend server;
  // Seven minutes into an M15 bar, so the newest bar served starts at 10:00 and ticks at the
  // current time fall inside it.
  ManualClock clock{test::utcMs("2024-03-05T10:07:00Z")};
  ChartHistoryCache cache;
  std::unique_ptr<ForexHistorySource> source;
  std::unique_ptr<CandleSeries> series;

  // The server has to run before the source is built, because the source copies its base URL into
  // the configuration. Returns false if the server cannot start, leaving `series` null, so callers
  // must check the result.
  bool start() {
    if (!server.start()) return false;
    serveBars(server, clock);
    source = std::make_unique<ForexHistorySource>(server, clock);
    // The fetch function is null here; bind() on the next line supplies it, so no load may start
    // in between.
    series = std::make_unique<CandleSeries>("EURUSD", ForexChartInterval::defaultInterval(), nullptr, clock, cache);
    source->bind(*series);
    return true;
  }
};

}  // namespace

void CandleSeriesTest::firstLoadOverLoopback() {
  LoopbackChart chart;
  QVERIFY(chart.start());
  auto& server = chart.server;
  auto& clock = chart.clock;
  auto& series = *chart.series;
  // A series reports loading from construction on, before any request has been made.
  QVERIFY(series.isLoading());

  QSignalSpy started(&series, &CandleSeries::loadStarted);
  test::await(series.loadInitial());
  QCOMPARE(started.size(), 1);
  const auto requests = server.requestsTo("/api/forex/chart");
  QCOMPARE(requests.size(), 1);
  QCOMPARE(requests[0].query.queryItemValue("symbol"), QString("EURUSD"));
  QCOMPARE(requests[0].query.queryItemValue("interval"), QString("15m"));
  QCOMPARE(requests[0].query.queryItemValue("limit"), QString("400"));
  // The first load sends only a limit and no window, which is what makes serveBars take its
  // newest-400 branch.
  QVERIFY(!requests[0].query.hasQueryItem("from"));
  QVERIFY(!requests[0].query.hasQueryItem("to"));
  QVERIFY(!series.isLoading());
  QVERIFY(!series.error());
  QCOMPARE(series.candles().size(), 400);
  QCOMPARE(series.candles().last().time, test::utcMs("2024-03-05T10:00:00Z"));
  QCOMPARE(series.candles().last().volume, 409.0);

  // The same window again within the same 15 s slot comes from the cache...
  test::await(series.loadInitial());
  QCOMPARE(server.countTo("/api/forex/chart"), 1);
  // ...a reload a few seconds later asks again.
  clock.advance(5'000);
  test::await(series.loadInitial());
  QCOMPARE(server.countTo("/api/forex/chart"), 2);
  QCOMPARE(series.candles().size(), 400);
}

void CandleSeriesTest::liveTicksMergeOncePer32Ms() {
  LoopbackChart chart;
  QVERIFY(chart.start());
  auto& clock = chart.clock;
  auto& series = *chart.series;
  test::await(series.loadInitial());
  // Lets that queued merge run out now; otherwise it could fire inside the measured window and add
  // to the change count.
  clock.advance(40);  // the merge queued by the load itself, with no tick yet
  const Candle before = series.candles().last();

  QSignalSpy changes(&series, &CandleSeries::changed);
  // Ticks arrive at 0, 3, ... 27 ms and the loop ends at 30 ms, two short of the window. The
  // window runs from the first tick: if later ticks restarted it, the merge would come at 59 ms
  // instead of 32.
  for (int i = 1; i <= 10; ++i) {
    series.setTick(tick("EURUSD", 1.1000 + 0.0001 * i, clock.nowMs()));
    clock.advance(3);
  }
  QCOMPARE(changes.size(), 0);
  QCOMPARE(series.candles().last(), before);
  clock.advance(2);  // 32 ms after the first tick
  QCOMPARE(changes.size(), 1);
  QCOMPARE(series.candles().size(), 400);
  // Only the tenth tick counts: 1.1000 + 0.0001 × 10 = 1.1010.
  QCOMPARE(series.candles().last().close, 1.1010);
  QCOMPARE(series.candles().last().time, before.time);

  // The next burst is merged one window later, again with its newest tick only.
  series.setTick(tick("EURUSD", 1.1020, clock.nowMs()));
  series.setTick(tick("EURUSD", 1.1030, clock.nowMs()));
  // Stopping at 31 ms and then adding 1 ms pins the edge of the window from both sides.
  clock.advance(31);
  QCOMPARE(changes.size(), 1);
  clock.advance(1);
  QCOMPARE(changes.size(), 2);
  QCOMPARE(series.candles().last().close, 1.1030);
  // The loaded bar's high was 1.1004 + 0.0002 = 1.1006, so the merge has to raise the high along
  // with the close.
  QCOMPARE(series.candles().last().high, 1.1030);
}

void CandleSeriesTest::olderPagePrependedAndCached() {
  LoopbackChart chart;
  QVERIFY(chart.start());
  auto& server = chart.server;
  auto& clock = chart.clock;
  auto& series = *chart.series;
  test::await(series.loadInitial());
  const qint64 oldest = series.candles().first().time;
  // With 400 bars loaded, this offset leaves only about 43 of them in view, so the window has
  // empty room on the left for older bars.
  series.setRightOffset(356.5);
  const VisibleSlice shown = series.visibleSlice(800, 6.5);

  test::await(series.loadOlder());
  const auto requests = server.requestsTo("/api/forex/chart");
  QCOMPARE(requests.size(), 2);
  // The window ends 1 ms before the oldest loaded bar, so that bar is not fetched twice.
  QCOMPARE(requests[1].query.queryItemValue("to").toLongLong(), oldest - 1);
  QCOMPARE(requests[1].query.queryItemValue("from").toLongLong(), oldest - 1 - 360 * kM15);
  QCOMPARE(requests[1].query.queryItemValue("limit"), QString("400"));
  QCOMPARE(series.candles().size(), 760);
  QCOMPARE(series.candles().first().time, oldest - 360 * kM15);
  // 360 older bars take indexes 0 to 359 and push the former first candle to index 360, with no
  // gap or duplicate at the seam.
  QCOMPARE(series.candles()[360].time, oldest);
  // The same candles stay in view, older ones filling the window's left.
  const VisibleSlice after = series.visibleSlice(800, 6.5);
  QCOMPARE(after.candles.last(), shown.candles.last());
  // The new slice may be longer on the left, so only its tail, as long as the old slice, is
  // compared.
  QCOMPARE(after.candles.mid(after.candles.size() - shown.candles.size()), shown.candles);
  // The offset is counted from the newest end, so prepending needs no correction; adding the page
  // length to it would make the view jump.
  QCOMPARE(series.rightOffset(), 356.5);
  QVERIFY(!series.isLoadingOlder());

  // A reload that returns the same candles, then panning back to the same place:
  // the older page comes from the cache.
  clock.advance(5'000);
  test::await(series.loadInitial());
  // First load, older page and reload make three. The count has to stay at three after the next
  // loadOlder().
  QCOMPARE(server.countTo("/api/forex/chart"), 3);
  // A first load puts the view back at the newest candle and drops the older page, so the page
  // must be prepended anew below.
  QCOMPARE(series.rightOffset(), 0.0);
  QCOMPARE(series.candles().first().time, oldest);
  test::await(series.loadOlder());
  QCOMPARE(server.countTo("/api/forex/chart"), 3);
  QCOMPARE(series.candles().size(), 760);
  QCOMPARE(series.rightOffset(), 0.0);
}

void CandleSeriesTest::failedFirstLoadShowsShortMessage() {
  backend::LoopbackBackend server;
  QVERIFY(server.start());
  // Longer than the 100 characters an error message may keep, so the cut is visible in the result.
  const QString longText(150, QChar('x'));
  // Every path the client tries fails; the last answer's message is what shows.
  for (const char* path : {"/api/forex/chart", "/api/forex/market/candles/EURUSD", "/api/forex/market/candles"}) {
    server.on("GET", path, backend::Reply::json({{"message", longText.toStdString()}}, 500));
  }
  ManualClock clock;
  ChartHistoryCache cache;
  ForexHistorySource source(server, clock);
  CandleSeries series("EURUSD", ForexChartInterval::defaultInterval(), nullptr, clock, cache);
  source.bind(series);
  test::await(series.loadInitial());
  QVERIFY(!series.isLoading());
  QCOMPARE(series.error().value(), longText.left(100) + QString::fromUtf8("…"));
  QVERIFY(series.candles().isEmpty());
  // A failure leaves nothing in the cache, so a later load is not answered with it.
  QCOMPARE(cache.size(), 0);
}

void CandleSeriesTest::message() {
  // Exactly 100 characters pass unchanged; from 101 on, the first 100 are kept and the ellipsis is
  // added to them, giving 101 in total.
  QCOMPARE(CandleSeries::message(QString(100, QChar('a'))), QString(100, QChar('a')));
  QCOMPARE(CandleSeries::message(QString(101, QChar('a'))), QString(100, QChar('a')) + QString::fromUtf8("…"));
  QCOMPARE(CandleSeries::errorText(std::make_exception_ptr(NetworkException("No connection"))),
           QString("No connection"));
}

void CandleSeriesTest::emptyAnswerIsNotCached() {
  ManualClock clock;
  ChartHistoryCache cache;
  ScriptedFetch fetch{&clock, [](QString, qint64, qint64) { return Json::array(); }};
  CandleSeries series("EURUSD", ForexChartInterval::defaultInterval(), fetch.binding(), clock, cache);
  test::await(series.loadInitial());
  QVERIFY(series.candles().isEmpty());
  QVERIFY(!series.error());
  test::await(series.loadInitial());
  // Both loads run at the same clock time, where firstLoadOverLoopback gets a cache hit for its
  // filled answer. Two calls therefore show that an empty answer is asked for again.
  QCOMPARE(fetch.calls, 2);
  QCOMPARE(cache.size(), 0);
}

// Each row merges one tick into three M1 bars. A count of 3 means the newest bar was updated or
// the tick ignored, and 4 means a bar was opened.
void CandleSeriesTest::mergeLiveTick_data() {
  QTest::addColumn<QString>("lastBar");  // time of the last loaded M1 bar (close 1.1000)
  QTest::addColumn<QString>("symbol");
  QTest::addColumn<double>("price");
  QTest::addColumn<QString>("at");
  QTest::addColumn<int>("count");  // candles after the merge (3 loaded)
  QTest::addColumn<QString>("lastTime");
  QTest::addColumn<double>("lastOpen");
  QTest::addColumn<double>("lastClose");
  QTest::newRow("same bar") << "10:05"
                            << "EURUSD" << 1.1010 << "10:05:30" << 3 << "10:05" << 1.1000 << 1.1010;
  // (1.1038 - 1.1000) / 1.1000 is about 0.345 %, just small enough for the new bar to open at the
  // previous close.
  QTest::newRow("next bar opens at last close") << "10:05"
                                                << "EURUSD" << 1.1038 << "10:06:10" << 4 << "10:06" << 1.1000 << 1.1038;
  // Here the move is 0.004 / 1.1, about 0.364 %, which counts as a jump, so the bar opens at the
  // tick's own price.
  QTest::newRow("next bar after a jump opens at the tick")
      << "10:05"
      << "EURUSD" << 1.1040 << "10:06:10" << 4 << "10:06" << 1.1040 << 1.1040;
  QTest::newRow("older tick ignored") << "10:05"
                                      << "EURUSD" << 1.1010 << "10:04:59" << 3 << "10:05" << 1.1 << 1.1;
  // 10:03 is three bars after 10:00. The price has hardly moved, so the distance in time alone
  // stops the open from being carried over.
  QTest::newRow("after a gap opens at the tick")
      << "10:00"
      << "EURUSD" << 1.1001 << "10:03:00" << 4 << "10:03" << 1.1001 << 1.1001;
  // One second less puts the tick in the 10:02 bar, two bars on, the farthest that still carries
  // the close.
  QTest::newRow("two bars later still carries") << "10:00"
                                                << "EURUSD" << 1.1001 << "10:02:59" << 4 << "10:02" << 1.1000 << 1.1001;
  // 1.65 is 1.5 × 1.1, so a tick at the 50 % limit itself is already dropped; 1.54 in the next row
  // is 40 % away and goes in.
  QTest::newRow("50% away ignored") << "10:05"
                                    << "EURUSD" << 1.65 << "10:05:30" << 3 << "10:05" << 1.1 << 1.1;
  QTest::newRow("40% away merged") << "10:05"
                                   << "EURUSD" << 1.54 << "10:05:30" << 3 << "10:05" << 1.1 << 1.54;
  QTest::newRow("lower-case symbol") << "10:05"
                                     << "eurusd" << 1.1010 << "10:05:30" << 3 << "10:05" << 1.1 << 1.1010;
  QTest::newRow("other symbol ignored") << "10:05"
                                        << "GBPUSD" << 1.1010 << "10:05:30" << 3 << "10:05" << 1.1 << 1.1;
  QTest::newRow("no usable price") << "10:05"
                                   << "EURUSD" << 0.0 << "10:05:30" << 3 << "10:05" << 1.1 << 1.1;
  // The clock stands at 10:07:20, so the tick lands in the 10:07 bar, two bars after 10:05, and
  // the open is still carried.
  QTest::newRow("no time: the clock's") << "10:05"
                                        << "EURUSD" << 1.1002 << "" << 4 << "10:07" << 1.1000 << 1.1002;
}

void CandleSeriesTest::mergeLiveTick() {
  QFETCH(QString, lastBar);
  QFETCH(QString, symbol);
  QFETCH(double, price);
  QFETCH(QString, at);
  QFETCH(int, count);
  QFETCH(QString, lastTime);
  QFETCH(double, lastOpen);
  QFETCH(double, lastClose);
  // Accepts "10:05" and "10:05:30", adding the seconds to the short form. The temporary string
  // behind qPrintable lives until utcMs returns.
  const auto time = [](const QString& hm) {
    return test::utcMs(qPrintable("2024-03-05T" + hm + (hm.size() == 5 ? ":00Z" : "Z")));
  };
  ManualClock clock(time("10:07:20"));
  ChartHistoryCache cache;
  const qint64 last = time(lastBar);
  ScriptedFetch fetch{&clock, [last](QString, qint64, qint64) {
                        // Bars at last - 2, last - 1 and last minutes, oldest first. The rows have
                        // five values and no volume.
                        Json rows = Json::array();
                        for (int i = 2; i >= 0; --i)
                          rows.push_back(Json::array({last - i * 60'000, 1.1, 1.1004, 1.0996, 1.1}));
                        return rows;
                      }};
  CandleSeries series("EURUSD", intervalOf("1m"), fetch.binding(), clock, cache);
  test::await(series.loadInitial());
  QCOMPARE(series.candles().size(), 3);

  const std::optional<qint64> stamp = at.isEmpty() ? std::nullopt : std::optional<qint64>(time(at));
  // Called directly, which skips the 32 ms queue that setTick goes through, so the result can be
  // checked at once.
  series.mergeLiveTick(tick(symbol, price, stamp));
  QCOMPARE(series.candles().size(), qsizetype(count));
  const Candle& c = series.candles().last();
  QCOMPARE(c.time, time(lastTime));
  QCOMPARE(c.open, lastOpen);
  QCOMPARE(c.close, lastClose);
  // An updated bar keeps its loaded range of 1.0996 to 1.1004 unless the close leaves it: 1.1010
  // raises the high and keeps the low. A new bar spans only open to close; the 0.0 is there so
  // that it never wins the maximum.
  QCOMPARE(c.high, std::max({c.open, c.close, count == 3 ? 1.1004 : 0.0}));
  QCOMPARE(c.low, count == 3 ? std::min(1.0996, c.close) : std::min(c.open, c.close));
  // A tick carries no volume into the bar it opens, which starts at zero.
  if (count == 4) QCOMPARE(c.volume, 0.0);
}

// The epoch was a Thursday, so weeks counted from it would put Wednesday 2024-03-06 in a bucket
// starting on 02-29 instead of in the Monday bar.
void CandleSeriesTest::longTermBuckets_data() {
  QTest::addColumn<QString>("api");
  QTest::addColumn<QString>("lastBar");
  QTest::addColumn<QString>("at");
  QTest::addColumn<int>("count");
  QTest::addColumn<qint64>("lastTime");
  // Weekly bars start on Mondays (2024-03-04 is one), monthly ones on the 1st:
  // live ticks follow the newest bar, not buckets counted from the epoch.
  QTest::newRow("W1 Wednesday updates the Monday bar") << "1w"
                                                       << "2024-03-04"
                                                       << "2024-03-06" << 3 << test::utcMs("2024-03-04T00:00:00Z");
  QTest::newRow("W1 next Monday opens a bar") << "1w"
                                              << "2024-03-04"
                                              << "2024-03-11" << 4 << test::utcMs("2024-03-11T00:00:00Z");
  // 17 days after 03-04 is two whole weeks and a rest, giving 03-18. The skipped week gets no
  // filler bar, so the count rises by one only.
  QTest::newRow("W1 a week skipped opens the later Monday") << "1w"
                                                            << "2024-03-04"
                                                            << "2024-03-21" << 4 << test::utcMs("2024-03-18T00:00:00Z");
  QTest::newRow("W1 earlier tick ignored") << "1w"
                                           << "2024-03-04"
                                           << "2024-03-02" << 3 << test::utcMs("2024-03-04T00:00:00Z");
  QTest::newRow("MN tick in the month updates the bar") << "1M"
                                                        << "2024-03-01"
                                                        << "2024-03-20" << 3 << test::utcMs("2024-03-01T00:00:00Z");
  QTest::newRow("MN 29 days into a 31-day month updates the bar")
      << "1M"
      << "2024-03-01"
      << "2024-03-30" << 3 << test::utcMs("2024-03-01T00:00:00Z");
  QTest::newRow("MN next 1st opens a bar") << "1M"
                                           << "2024-03-01"
                                           << "2024-04-01" << 4 << test::utcMs("2024-04-01T00:00:00Z");
  // April is skipped in the same way: one bar is added, for May.
  QTest::newRow("MN two months later opens on the 1st") << "1M"
                                                        << "2024-03-01"
                                                        << "2024-05-15" << 4 << test::utcMs("2024-05-01T00:00:00Z");
  QTest::newRow("MN earlier tick ignored") << "1M"
                                           << "2024-03-01"
                                           << "2024-02-20" << 3 << test::utcMs("2024-03-01T00:00:00Z");
  // A bar on the 31st: February's step is its last day.
  QTest::newRow("MN from the 31st, still January") << "1M"
                                                   << "2024-01-31"
                                                   << "2024-02-28" << 3 << test::utcMs("2024-01-31T00:00:00Z");
  // One calendar month after 01-31 is cut to 02-29, as 2024 is a leap year. The row above stops a
  // day earlier and so stays in the January bar.
  QTest::newRow("MN from the 31st to February's last day") << "1M"
                                                           << "2024-01-31"
                                                           << "2024-02-29" << 4 << test::utcMs("2024-02-29T00:00:00Z");
}

void CandleSeriesTest::longTermBuckets() {
  QFETCH(QString, api);
  QFETCH(QString, lastBar);
  QFETCH(QString, at);
  QFETCH(int, count);
  QFETCH(qint64, lastTime);
  // Some ticks are later than this clock. Their own timestamps choose the bar, so the clock only
  // serves the first load.
  ManualClock clock(test::utcMs("2024-03-25T00:00:00Z"));
  ChartHistoryCache cache;
  const qint64 last = test::utcMs(qPrintable(lastBar + "T00:00:00Z"));
  ScriptedFetch fetch{&clock, [last](QString, qint64, qint64) {
                        Json rows = Json::array();
                        // Rows lie a week apart for monthly series too, which does no harm here:
                        // the tick is placed from the newest bar alone.
                        for (int i = 2; i >= 0; --i)
                          rows.push_back(Json::array({last - i * 7 * 86'400'000LL, 1.1, 1.1, 1.1, 1.1}));
                        return rows;
                      }};
  CandleSeries series("EURUSD", *matchInterval(api), fetch.binding(), clock, cache);
  test::await(series.loadInitial());
  // Noon lies inside the day, so the expected midnight times show that the bar start, not the
  // tick's time, is stored.
  series.mergeLiveTick(tick("EURUSD", 1.1001, test::utcMs(qPrintable(at + "T12:00:00Z"))));
  QCOMPARE(series.candles().size(), qsizetype(count));
  QCOMPARE(series.candles().last().time, lastTime);
}

namespace {

// Monthly rows on the 1st of each month, the newest in `newestMonth`.
Json monthlyRows(QDate newestMonth, int count, double close = 1.1) {
  Json rows = Json::array();
  for (int i = count - 1; i >= 0; --i) {
    // Steps by calendar month, since months differ in length: 12 rows ending in March 2024 begin
    // on 2023-04-01. The times are UTC midnights, independent of the machine's time zone.
    const qint64 time = QDateTime(newestMonth.addMonths(-i), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    rows.push_back(Json::array({time, close, close + 0.001, close - 0.001, close}));
  }
  return rows;
}

}  // namespace

void CandleSeriesTest::monthlyBarOpensOnTheFirst() {
  ManualClock clock(test::utcMs("2024-03-25T00:00:00Z"));
  ChartHistoryCache cache;
  ScriptedFetch fetch{&clock, [](QString, qint64, qint64) { return monthlyRows(QDate(2024, 3, 1), 12); }};
  CandleSeries series("EURUSD", intervalOf("1M"), fetch.binding(), clock, cache);
  test::await(series.loadInitial());
  // Late in March the live bar is still March's.
  series.mergeLiveTick(tick("EURUSD", 1.1012, test::utcMs("2024-03-31T23:59:00Z")));
  QCOMPARE(series.candles().size(), 12);
  QCOMPARE(series.candles().last().close, 1.1012);
  // The next 1st opens April's bar where March closed (the price moved less than 0.35 %).
  series.mergeLiveTick(tick("EURUSD", 1.1020, test::utcMs("2024-04-01T00:00:05Z")));
  QCOMPARE(series.candles().size(), 13);
  const Candle& april = series.candles().last();
  QCOMPARE(april.time, test::utcMs("2024-04-01T00:00:00Z"));
  // March's last live close, not the loaded 1.1, is carried over, so the ticks merged earlier have
  // to be in the bar already.
  QCOMPARE(april.open, 1.1012);
  QCOMPARE(april.close, 1.1020);
  // Two months on still counts as "right after" for the open; three does not.
  series.mergeLiveTick(tick("EURUSD", 1.1021, test::utcMs("2024-06-03T00:00:00Z")));
  QCOMPARE(series.candles().last().time, test::utcMs("2024-06-01T00:00:00Z"));
  QCOMPARE(series.candles().last().open, 1.1020);
  // June to September is three months, so the bar opens at the tick's 1.1022 and not at June's
  // close of 1.1021, although the price hardly moved.
  series.mergeLiveTick(tick("EURUSD", 1.1022, test::utcMs("2024-09-02T00:00:00Z")));
  QCOMPARE(series.candles().last().time, test::utcMs("2024-09-01T00:00:00Z"));
  QCOMPARE(series.candles().last().open, 1.1022);
}

void CandleSeriesTest::newBarAtCapDropsOldest() {
  ManualClock clock(test::utcMs("2024-03-25T00:00:00Z"));
  ChartHistoryCache cache;
  // 240 monthly bars fill the series to its cap for this interval, so the next new bar has to push
  // one out.
  ScriptedFetch fetch{&clock, [&](QString, qint64, qint64) { return monthlyRows(QDate(2024, 3, 1), 240); }};
  CandleSeries series("EURUSD", intervalOf("1M"), fetch.binding(), clock, cache);
  test::await(series.loadInitial());
  QCOMPARE(series.candles().size(), 240);
  // Copied before the merge, which shifts the list: this bar must be the first one afterwards.
  const qint64 secondOldest = series.candles()[1].time;
  series.mergeLiveTick(tick("EURUSD", 1.1, test::utcMs("2024-04-02T08:00:00Z")));
  QCOMPARE(series.candles().size(), 240);
  QCOMPARE(series.candles().first().time, secondOldest);
  QCOMPARE(series.candles().last().time, test::utcMs("2024-04-01T00:00:00Z"));
}

void CandleSeriesTest::intervalSwitchDropsOlderPage() {
  ManualClock clock(test::utcMs("2024-03-05T10:07:00Z"));
  ChartHistoryCache cache;
  ScriptedFetch fetch{&clock, [&](QString interval, qint64, qint64 toMs) {
                        // The step follows the interval asked for, so the H1 candles differ from
                        // the M15 ones and a mix-up would show in the comparison.
                        const qint64 step = ChartHistoryPolicy::intervalMs(interval);
                        return barRows(toMs / step * step - 99 * step, 100, step);
                      }};
  CandleSeries series("EURUSD", ForexChartInterval::defaultInterval(), fetch.binding(), clock, cache);
  test::await(series.loadInitial());
  series.setRightOffset(60);

  fetch.delayMs = 1'000;
  // The task is kept without being awaited, so the request is still open when the interval
  // changes.
  auto older = series.loadOlder();
  QVERIFY(series.isLoadingOlder());
  // A second pan while the page loads starts no other request.
  test::await(series.loadOlder());
  QCOMPARE(fetch.calls, 2);
  // The page under way has already read its 1,000 ms delay; only the H1 load gets the immediate
  // answer.
  fetch.delayMs = 0;
  series.setInterval(intervalOf("1h"));
  test::await(series.loadInitial());
  // The switch has to clear this flag itself, as the older request has not returned yet.
  QVERIFY(!series.isLoadingOlder());
  const CandleList hourly = series.candles();
  QCOMPARE(hourly.size(), 100);

  clock.advance(1'000);  // the older M15 page answers now
  test::await(std::move(older));
  // The late page belongs to the previous interval, so it must neither add candles nor move the
  // view.
  QCOMPARE(series.candles(), hourly);
  QCOMPARE(series.rightOffset(), 0.0);
  QVERIFY(!series.isLoadingOlder());
}

void CandleSeriesTest::olderPageTrimmedAtCap() {
  ManualClock clock(test::utcMs("2024-03-05T10:07:00Z"));
  ChartHistoryCache cache;
  const qint64 step = 14'400'000;
  ScriptedFetch fetch{&clock, [&](QString, qint64 fromMs, qint64 toMs) {
                        // The first load asks up to the current time and an older page up to just
                        // before the oldest bar, so `toMs` tells them apart.
                        if (toMs == clock.nowMs()) return barRows(toMs / step * step - 3999 * step, 4000, step);
                        return barRows((fromMs + step - 1) / step * step, 1080, step);
                      }};
  CandleSeries series("EURUSD", intervalOf("4h"), fetch.binding(), clock, cache);
  test::await(series.loadInitial());
  QCOMPARE(series.candles().size(), 4000);
  const CandleList before = series.candles();
  series.setRightOffset(3970.25);

  // Every candle of an older page would be trimmed away again: none is asked for.
  test::await(series.loadOlder());
  // Still only the first load: with 4,000 bars the H4 series is at its cap, so loadOlder() returns
  // without a request.
  QCOMPARE(fetch.calls, 1);
  QCOMPARE(series.candles(), before);
  QCOMPARE(series.rightOffset(), 3970.25);
  QVERIFY(!series.isLoadingOlder());
}

void CandleSeriesTest::olderPageCrossingTheCapKeepsTheView() {
  ManualClock clock(test::utcMs("2024-03-05T10:07:00Z"));
  ChartHistoryCache cache;
  const qint64 step = 14'400'000;
  ScriptedFetch fetch{&clock, [&](QString, qint64 fromMs, qint64 toMs) {
                        if (toMs == clock.nowMs()) return barRows(toMs / step * step - 3699 * step, 3700, step);
                        const qint64 first = (fromMs + step - 1) / step * step;
                        return barRows(first, int((toMs - first) / step) + 1, step);
                      }};
  CandleSeries series("EURUSD", intervalOf("4h"), fetch.binding(), clock, cache);
  test::await(series.loadInitial());
  const qint64 oldest = series.candles().first().time;
  // Leaves about 29 of the 3,700 bars in view, so the view sits right beside the seam where the
  // page is joined.
  series.setRightOffset(3670.75);
  const VisibleSlice shown = series.visibleSlice(1400, 6.5);

  // 3,700 + 400 candles: the oldest 100 of the page go at once, the rest stays.
  test::await(series.loadOlder());
  QCOMPARE(fetch.calls, 2);
  QCOMPARE(series.candles().size(), 4000);
  // The 300 bars kept are those next to the loaded series. Trimming the other end of the page
  // would leave a gap.
  QCOMPARE(series.candles().first().time, oldest - 300 * step);
  const VisibleSlice after = series.visibleSlice(1400, 6.5);
  QCOMPARE(after.candles.last(), shown.candles.last());
  QCOMPARE(after.candles.mid(after.candles.size() - shown.candles.size()), shown.candles);
  QCOMPARE(series.rightOffset(), 3670.75);
}

// Checks that loadOlder() takes from an answer only the bars before the oldest loaded one,
// whatever else the feed sends.
void CandleSeriesTest::olderPageKeepsTimeOrder() {
  ManualClock clock(test::utcMs("2024-03-05T10:07:00Z"));
  ChartHistoryCache cache;
  const qint64 step = 60'000;
  const qint64 newest = clock.nowMs() / step * step;
  // The feed ignores the window and answers its newest bars again, plus one bar
  // that fills a gap inside the loaded series.
  ScriptedFetch fetch{&clock, [&](QString, qint64, qint64 toMs) {
                        if (toMs == clock.nowMs()) {
                          Json rows = barRows(newest - 9 * step, 10, step);
                          // Drops the bar at newest - 4 minutes, which leaves nine loaded bars
                          // with a hole in the middle.
                          rows.erase(rows.begin() + 5);
                          return rows;
                        }
                        return barRows(newest - 19 * step, 20, step);
                      }};
  CandleSeries series("EURUSD", intervalOf("1m"), fetch.binding(), clock, cache);
  test::await(series.loadInitial());
  QCOMPARE(series.candles().size(), 9);
  test::await(series.loadOlder());
  // Of the 20 bars answered, ten are older than the series and are added to its nine. The bar that
  // would fill the hole is left out, or there would be 20.
  QCOMPARE(series.candles().size(), 19);
  QCOMPARE(series.rightOffset(), 0.0);
  // Strictly increasing times, so a duplicated bar would fail here as well as one out of order.
  for (qsizetype i = 1; i < series.candles().size(); ++i)
    QVERIFY(series.candles()[i - 1].time < series.candles()[i].time);
}

void CandleSeriesTest::disposeDropsAnswers() {
  ManualClock clock(test::utcMs("2024-03-05T10:07:00Z"));
  ChartHistoryCache cache;
  ScriptedFetch fetch{&clock, [](QString, qint64, qint64) { return barRows(0, 5, 60'000); }, 1'000};
  auto series = std::make_unique<CandleSeries>("EURUSD", intervalOf("1m"), fetch.binding(), clock, cache);
  auto load = series->loadInitial();
  // Read after the load has started, so the difference checked below comes from dispose() alone.
  const int generation = series->loadGeneration();
  series->dispose();
  QCOMPARE(series->loadGeneration(), generation + 1);
  clock.advance(1'000);
  test::await(std::move(load));
  QVERIFY(series->candles().isEmpty());
  // The dropped answer does not end the loading state either: after dispose() the series stays as
  // it was.
  QVERIFY(series->isLoading());
  // The answer still fills the shared cache for the next chart.
  QCOMPARE(cache.size(), 1);

  // Destroyed while a request runs: the late answer touches nothing.
  auto second = std::make_unique<CandleSeries>("EURUSD", intervalOf("1m"), fetch.binding(), clock, cache);
  // A minute later the window is a new one, so this load waits for the fetch instead of finding
  // the cached answer.
  clock.advance(60'000);
  // The task is held outside the series, so it can still be resumed and awaited after the series
  // is gone.
  auto pending = second->loadInitial();
  second.reset();
  clock.advance(1'000);
  test::await(std::move(pending));
  // Neither a merge timer of the destroyed series nor a delay of the fetch is left on the clock.
  QCOMPARE(clock.activeTimers(), 0);
}
