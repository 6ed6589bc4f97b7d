/*
 * Drives the chart widget through a harness with its own server and a manually moved clock. A test
 * starts the harness, opens a chart on a set of inputs, changes those inputs and passes them in
 * again with setInputs(). Live ticks take effect after the clock has moved by the merge delay, so
 * the tests advance it before they paint and compare. Results are read from the candle series, the
 * last painted input, the scene, and the counts of requests, merges and paints. Those counts add
 * up over a test, so the order of the steps matters.
 */
#include "features/forex/chart/native_candlestick_chart_test.h"

#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include "core/theme/app_theme_host.h"
#include "core/theme/app_themes.h"
#include "features/forex/chart/chart_harness.h"
#include "features/forex/chart/domain/indicators/chart_indicator_catalog.h"
#include "features/forex/chart/presentation/chart_state_panel.h"
#include "features/forex/chart/presentation/native_candlestick_chart.h"
#include "support/test_support.h"

using namespace qv;

using test::ChartHarness;
using test::chartPosition;
using test::kChartStudies;
using test::pendingOrder;
using test::priceTick;

// Walks one chart through loading, trade levels, a live tick and a change of timeframe. Each stage
// goes on from the state the previous one left.
void NativeCandlestickChartTest::chartOverLoopback() {
  ChartHarness h;
  QVERIFY(h.start(kChartStudies));
  NativeCandlestickChartInputs in = h.inputs();
  auto& chart = h.open(in);
  QCOMPARE(h.server.countTo("/api/forex/chart"), 1);
  QCOMPARE(h.server.requestsTo("/api/forex/chart")[0].query.queryItemValue("interval"), QString("15m"));
  QCOMPARE(chart.currentIntervalLabel(), QString("M15"));
  QCOMPARE(chart.activeIndicatorIds(), kChartStudies);
  QCOMPARE(chart.activeSubpaneCount(), 3);

  // One position with its levels and one pending order inside the visible range.
  const double close = chart.series().candles().last().close;
  const PriceRange range = chart.lastInput().range;
  const double span = range.high - range.low;
  // Levels are set as fractions of the visible range, so they fall inside it whatever prices the
  // harness serves.
  in.positions = {chartPosition(range.low + 0.5 * span, range.low + 0.2 * span, range.low + 0.8 * span, -4.2)};
  in.orders = {pendingOrder(range.low + 0.65 * span)};
  chart.setInputs(in);
  h.paint();
  QVERIFY(chart.isShowingChart());
  const ChartPaintInput& painted = chart.lastInput();
  QCOMPARE(int(painted.overlays.size()), 2);
  QCOMPARE(int(painted.subpanes.size()), 3);
  QCOMPARE(painted.subpanes[0].spec->id, QString("rsi-14"));
  QCOMPARE(painted.subpanes[2].spec->id, QString("stoch"));
  // The plots are cut to the visible candles.
  QCOMPARE(painted.overlays[0].plots[0].values.size(), qsizetype(painted.candles.size()));
  const ChartScene& scene = chart.scene();
  QVERIFY(!scene.opsOf(ChartPart::entryLine).empty());
  QVERIFY(!scene.opsOf(ChartPart::stopLossLine).empty());
  QVERIFY(!scene.opsOf(ChartPart::takeProfitLine).empty());
  QVERIFY(!scene.opsOf(ChartPart::orderLine).empty());
  QCOMPARE(int(scene.opsOf(ChartPart::subpaneSeparator).size()), 3);

  // A pushed tick moves the last candle after the 32 ms merge, with one paint.
  const int paints = chart.paintCount();
  // Taken as a copy, so that it still holds the old values when the series changes its last
  // candle.
  const Candle lastBefore = chart.series().candles().last();
  in.tick = priceTick(close + 0.0004, h.clock.nowMs());
  chart.setInputs(in);
  h.paint();
  // The clock has not moved since the tick, so even after a paint the candle must be unchanged.
  QCOMPARE(chart.series().candles().last(), lastBefore);
  // Counted after that first paint, so the difference checked below belongs to the merge alone.
  const int paintsBeforeMerge = chart.paintCount();
  h.clock.advance(CandleSeries::kLiveMergeMs);
  h.paint();
  QCOMPARE(chart.series().candles().last().close, close + 0.0004);
  QCOMPARE(chart.paintCount(), paintsBeforeMerge + 1);
  // Passing in the tick may cost one paint of its own before the merge, but no more.
  QVERIFY(paintsBeforeMerge <= paints + 1);
  test::saveScreen(&chart, "forex_chart_loopback_m15_after_tick");

  // An interval input naming another timeframe reloads on it.
  in.interval = QStringLiteral("1h");
  chart.setInputs(in);
  QCOMPARE(chart.currentIntervalLabel(), QString("H1"));
  h.waitLoaded();
  // The count includes the first load, so 2 means exactly one reload, found at index 1.
  QCOMPARE(h.server.countTo("/api/forex/chart"), 2);
  QCOMPARE(h.server.requestsTo("/api/forex/chart")[1].query.queryItemValue("interval"), QString("1h"));
  QCOMPARE(chart.series().candles().last().time, test::utcMs("2024-03-05T10:00:00Z"));
}

// Checks the legend's number format on values far below 1, where a fixed number of decimals would
// show few digits or none.
void NativeCandlestickChartTest::subpaneLegendShowsSmallValues() {
  ChartHarness h;
  QVERIFY(h.start({"macd"}));
  auto& chart = h.open(h.inputs());
  QVERIFY(chart.isShowingChart());
  QCOMPARE(int(chart.lastInput().subpanes.size()), 1);
  QStringList legend;
  for (const ChartTextItem& item : chart.scene().textsOf(ChartPart::subpaneLegend)) legend << item.shaped->text;
  QCOMPARE(legend.size(), 4);
  QCOMPARE(legend.front(), QStringLiteral("MACD "));
  // A EURUSD MACD moves by fractions of a pip: each value keeps three significant
  // digits, as no study value of the pane is zero.
  static const QRegularExpression threeDigits(QStringLiteral(R"(^(Hist|MACD|Signal): -?0\.0*[1-9]\d\d  $)"));
  // The first piece is the pane's title and carries no value.
  for (const QString& piece : legend.mid(1)) QVERIFY2(threeDigits.match(piece).hasMatch(), qPrintable(piece));
}

void NativeCandlestickChartTest::burstOfTicksIsOneMergeAndOnePaint() {
  ChartHarness h;
  QVERIFY(h.start({"ema-20", "rsi-14"}));
  NativeCandlestickChartInputs in = h.inputs();
  auto& chart = h.open(in);
  const int merges = chart.series().liveMerges();
  const int paints = chart.paintCount();
  const double close = chart.series().candles().last().close;
  // 1,000 ticks inside one 16 ms frame, each a new object.
  double last = close;
  for (int i = 0; i < 1000; ++i) {
    // Prices cycle through 37 steps, up to 0.00036 above the close, so each tick differs from the
    // one before.
    last = close + 0.00001 * (i % 37);
    in.tick = priceTick(last, h.clock.nowMs());
    chart.setInputs(in);
    // Ten steps of 1 ms in all, which keeps the whole burst inside a single merge delay.
    if (i % 100 == 99) h.clock.advance(1);
  }
  h.clock.advance(CandleSeries::kLiveMergeMs);
  h.paint();
  QCOMPARE(chart.series().liveMerges(), merges + 1);
  QCOMPARE(chart.series().candles().last().close, last);
  // setInputs asked for a repaint too; all of it lands in one paint.
  QCOMPARE(chart.paintCount(), paints + 1);
}

// Three interval texts that must all leave an open M15 chart where it is.
void NativeCandlestickChartTest::unchangedIntervalTextMergesTheTick_data() {
  QTest::addColumn<QString>("interval");
  QTest::newRow("names no timeframe") << "2h";
  QTest::newRow("names the current one") << "M15";
  QTest::newRow("empty") << "";
}

void NativeCandlestickChartTest::unchangedIntervalTextMergesTheTick() {
  QFETCH(QString, interval);
  ChartHarness h;
  QVERIFY(h.start());
  NativeCandlestickChartInputs in = h.inputs();
  auto& chart = h.open(in);
  const double close = chart.series().candles().last().close;
  in.interval = interval;
  in.tick = priceTick(close + 0.0002, h.clock.nowMs());
  // Interval and tick change in the same call, so the tick has to get through although the
  // interval text is new as well.
  chart.setInputs(in);
  h.clock.advance(CandleSeries::kLiveMergeMs);
  h.paint();
  QCOMPARE(chart.currentIntervalLabel(), QString("M15"));
  // Still the one request of the first load: the text did not trigger a reload.
  QCOMPARE(h.server.countTo("/api/forex/chart"), 1);
  QCOMPARE(chart.series().candles().last().close, close + 0.0002);
}

// Changes the symbol on a chart that has been scrolled, zoomed and given a crosshair. The offset
// and crosshair belong to the old candles and go; the spacing stays.
void NativeCandlestickChartTest::firstLoadResetsOffsetAndCrosshair() {
  ChartHarness h;
  QVERIFY(h.start());
  NativeCandlestickChartInputs in = h.inputs();
  auto& chart = h.open(in);
  chart.series().setRightOffset(12.5);
  chart.setCrosshairPoint(QPointF(300, 200));
  chart.setSpacing(11);
  in.symbol = QStringLiteral("GBPUSD");
  chart.setInputs(in);
  // Checked before waitLoaded(), so the reset has to happen in setInputs() itself and not when the
  // new candles arrive.
  QCOMPARE(chart.series().rightOffset(), 0.0);
  QVERIFY(!chart.crosshairPoint());
  QCOMPARE(chart.spacing(), 11.0);
  h.waitLoaded();
  QCOMPARE(h.server.countTo("/api/forex/chart"), 2);
  // The new symbol is requested on the timeframe already in use.
  QCOMPARE(h.server.requestsTo("/api/forex/chart")[1].query.queryItemValue("interval"), QString("15m"));
}

// Covers a match, matches in either letter case, and the fallback to M15 for a text that names no
// timeframe or is empty.
void NativeCandlestickChartTest::startsOnMatchedInterval_data() {
  QTest::addColumn<QString>("interval");
  QTest::addColumn<QString>("label");
  QTest::newRow("1h") << "1h"
                      << "H1";
  QTest::newRow("d1") << "d1"
                      << "D1";
  QTest::newRow("D1") << "D1"
                      << "D1";
  QTest::newRow("2h falls back") << "2h"
                                 << "M15";
  QTest::newRow("empty falls back") << ""
                                    << "M15";
}

void NativeCandlestickChartTest::startsOnMatchedInterval() {
  QFETCH(QString, interval);
  QFETCH(QString, label);
  ChartHarness h;
  QVERIFY(h.start());
  // The interval is given at opening here, unlike unchangedIntervalTextMergesTheTick(), which
  // changes it on an open chart.
  auto& chart = h.open(h.inputs(interval));
  QCOMPARE(chart.currentIntervalLabel(), label);
}

// Takes one chart from a failed load to an empty one and then to candles, using the panel's own
// button each time. The harness flags are switched before the button is triggered, because that
// starts the next request.
void NativeCandlestickChartTest::placeholders() {
  ChartHarness h;
  QVERIFY(h.start());
  h.failHistory = true;
  auto& chart = h.open(h.inputs());
  QVERIFY(!chart.isShowingChart());
  QVERIFY(chart.statePanel()->isVisible());
  QCOMPARE(chart.statePanel()->actionLabel(), QString("Retry"));
  QVERIFY(chart.statePanel()->message().contains("Chart service unavailable"));

  h.failHistory = false;
  h.emptyHistory = true;
  h.clock.advance(20'000);  // past the history cache's slot
  // The accessor hands out a read-only panel, so the cast is needed to press its button.
  const_cast<ChartStatePanel*>(chart.statePanel())->triggerAction();
  h.waitLoaded();
  QCOMPARE(chart.statePanel()->message(), QString("No candle history for this range"));
  QCOMPARE(chart.statePanel()->actionLabel(), QString("Refresh"));

  h.emptyHistory = false;
  // The clock moves on again for the same reason as before the first retry.
  h.clock.advance(20'000);
  const_cast<ChartStatePanel*>(chart.statePanel())->triggerAction();
  h.waitLoaded();
  QVERIFY(chart.isShowingChart());
  QVERIFY(!chart.statePanel()->isVisible());
}

// Compares the study values kept up to date tick by tick with a computation from scratch over the
// same candles.
void NativeCandlestickChartTest::engineFedInPlace() {
  ChartHarness h;
  QVERIFY(h.start({"ema-20"}));
  NativeCandlestickChartInputs in = h.inputs();
  auto& chart = h.open(in);
  const double close = chart.series().candles().last().close;
  // A tick inside the newest bar, then one opening the next bar: the studies
  // follow both without a reload.
  in.tick = priceTick(close + 0.0003, h.clock.nowMs());
  chart.setInputs(in);
  h.clock.advance(CandleSeries::kLiveMergeMs);
  h.paint();
  // Ten seconds into the next quarter of an hour, so this tick opens a new candle at 10:15 instead
  // of changing the last one.
  in.tick = priceTick(close + 0.0005, test::utcMs("2024-03-05T10:15:10Z"));
  chart.setInputs(in);
  h.clock.advance(CandleSeries::kLiveMergeMs);
  h.paint();
  const CandleList& candles = chart.series().candles();
  QCOMPARE(candles.last().time, test::utcMs("2024-03-05T10:15:00Z"));
  std::vector<ChartCandleInput> all;
  for (const Candle& c : candles) all.push_back({c.time, c.open, c.high, c.low, c.close, c.volume});
  const auto fresh = IndicatorEngine::computeFresh(*ChartIndicatorCatalog::byId("ema-20"), all);
  const ChartPlotValues& shown = chart.lastInput().overlays[0].plots[0].values;
  // The shown values are cut to the visible candles while the fresh ones cover the whole series,
  // so the two are lined up from their newest ends.
  const qsizetype n = shown.size();
  // The newest values match a computation over the whole series (EMA-20 has long settled).
  QVERIFY(qAbs(shown[n - 1] - fresh[0].values[candles.size() - 1]) < 1e-9);
  // The candle before the newest took the first tick and was then closed by the second, so its
  // value is checked too.
  QVERIFY(qAbs(shown[n - 2] - fresh[0].values[candles.size() - 2]) < 1e-9);
}

// Saves pictures for every mix of two themes and two sizes: four chart scenes and three
// placeholders each, 28 in all. Scene, theme and width go into the name, so no picture overwrites
// another.
void NativeCandlestickChartTest::screens() {
  struct Shot {
    const char* name;
    QString interval;
    bool aboveRange;
    bool crosshair;
  };
  const Shot shots[] = {
      {"chart", "15m", false, false},
      {"chart_d1", "1d", false, false},
      {"chart_entry_above", "15m", true, false},
      {"chart_crosshair", "15m", false, true},
  };
  for (const bool dark : {false, true}) {
    // The theme is set on a shared instance, so it is applied before the charts of this round are
    // built.
    AppThemeHost::instance().apply(dark ? AppThemes::darkTheme() : AppThemes::lightTheme());
    const QString theme = dark ? "dark" : "light";
    for (const QSize size : {QSize(700, 900), QSize(1400, 900)}) {
      const QString width = size.width() < 1000 ? "narrow" : "wide";
      for (const Shot& shot : shots) {
        // A new harness for each picture keeps positions, orders and the crosshair from carrying
        // over.
        ChartHarness h;
        QVERIFY(h.start(kChartStudies));
        NativeCandlestickChartInputs in = h.inputs(shot.interval);
        auto& chart = h.open(in, size);
        const PriceRange range = chart.lastInput().range;
        const double span = range.high - range.low;
        // Above the range: the entry pinned at the top, its stop-loss below the range not drawn.
        in.positions = {
            shot.aboveRange
                ? chartPosition(range.high + 0.02, range.low - 0.001, range.low + 0.85 * span, -512.4)
                : chartPosition(range.low + 0.35 * span, range.low + 0.12 * span, range.low + 0.85 * span, 18.35)};
        in.orders = {pendingOrder(range.low + 0.62 * span)};
        chart.setInputs(in);
        // Placed by share of the size, so it sits at the same relative spot in both widths: x is
        // 294 at 700 and 588 at 1400.
        if (shot.crosshair) chart.setCrosshairPoint(QPointF(size.width() * 0.42, size.height() * 0.3));
        h.paint();
        test::saveScreen(&chart, QString("forex_chart_%1_%2_%3").arg(shot.name, theme, width));
      }
      // The three placeholders.
      ChartHarness h;
      QVERIFY(h.start());
      {
        // A history that answers only when the clock has moved a minute on.
        NativeCandlestickChartInputs slow = h.inputs();
        ManualClock& clock = h.clock;
        slow.fetchHistory = [&clock](QString, qint64, qint64) -> QCoro::Task<Json> {
          co_await clock.delay(60'000);
          co_return Json::array();
        };
        // Built directly, as the other tests find loaded candles right after open(), while this
        // picture has to be taken before the history arrives.
        NativeCandlestickChart loading(slow, h.preferences, h.clock, h.cache);
        loading.resize(size);
        test::saveScreen(&loading, QString("forex_chart_loading_%1_%2").arg(theme, width));
        // Confirms that the picture was taken while the load was still pending.
        QVERIFY(loading.series().isLoading());
        // Completes the fetch's one-minute wait while the chart and its inputs still exist, since
        // both end with this block.
        h.clock.advance(60'000);
      }
      h.failHistory = true;
      h.clock.advance(20'000);
      test::saveScreen(&h.open(h.inputs(), size), QString("forex_chart_error_%1_%2").arg(theme, width));
      h.failHistory = false;
      h.emptyHistory = true;
      h.clock.advance(20'000);
      test::saveScreen(&h.open(h.inputs(), size), QString("forex_chart_empty_%1_%2").arg(theme, width));
    }
  }
  // The last round was dark, and the theme outlives this test, so the light one is put back.
  AppThemeHost::instance().apply(AppThemes::lightTheme());
}
