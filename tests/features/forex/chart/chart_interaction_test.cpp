#include "features/forex/chart/chart_interaction_test.h"

#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleHints>
#include <QTest>

#include "core/theme/app_theme_host.h"
#include "core/theme/app_themes.h"
#include "core/widgets/bottom_sheet.h"
#include "core/widgets/confirm_dialog.h"
#include "features/forex/chart/chart_harness.h"
#include "features/forex/chart/domain/chart_geometry.h"
#include "features/forex/chart/presentation/models/chart_hit_tests.h"
#include "features/forex/chart/presentation/models/radial_wheel_geometry.h"
#include "features/forex/chart/presentation/widgets/chart_indicator_chips.h"
#include "features/forex/chart/presentation/widgets/chart_indicator_picker_sheet.h"
#include "features/forex/chart/presentation/widgets/mt5_radial_wheel.h"
#include "support/screen_checks.h"

using namespace qv;
using test::ChartHarness;
using test::chartPosition;
using test::PointerHand;

namespace {

void sendMouse(QWidget* widget, QEvent::Type type, QPointF pos, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QMouseEvent event(type, pos, widget->mapToGlobal(pos), Qt::LeftButton, buttons, modifiers);
  QCoreApplication::sendEvent(widget, &event);
}

// A press, moves to each point and a release: a drag once past the start distance.
void mouseDrag(QWidget* widget, QPointF from, const QList<QPointF>& through) {
  sendMouse(widget, QEvent::MouseButtonPress, from, Qt::LeftButton);
  for (const QPointF& p : through) sendMouse(widget, QEvent::MouseMove, p, Qt::LeftButton);
  sendMouse(widget, QEvent::MouseButtonRelease, through.isEmpty() ? from : through.last(), Qt::NoButton);
}

void sendWheel(QWidget* widget, QPoint angleDelta, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  const QPointF pos(widget->width() / 2.0, widget->height() / 2.0);
  QWheelEvent event(pos, widget->mapToGlobal(pos), QPoint(), angleDelta, Qt::NoButton, modifiers, Qt::NoScrollPhase,
                    false);
  QCoreApplication::sendEvent(widget, &event);
}

int doubleClickMs() {
  return QGuiApplication::styleHints()->mouseDoubleClickInterval();
}

// A click that the chart takes as a single tap once the double-click interval has passed.
void tapChart(ChartHarness& h, QPointF pos) {
  sendMouse(h.chart.get(), QEvent::MouseButtonPress, pos, Qt::LeftButton);
  sendMouse(h.chart.get(), QEvent::MouseButtonRelease, pos, Qt::NoButton);
  h.clock.advance(doubleClickMs());
}

ChartHitArea hitAreaOf(const NativeCandlestickChart& chart) {
  return {chart.lastSize(), chart.lastInput().range, chart.activeSubpaneCount()};
}

ConfirmDialog* dialogOver(QWidget* widget) {
  return widget->window()->findChild<ConfirmDialog*>();
}

QStringList labelTexts(QWidget* widget) {
  QStringList texts;
  for (const QLabel* label : widget->findChildren<QLabel*>()) texts << label->text();
  return texts;
}

// The first and last candle drawn, painted now (a page under way is not let in).
struct ShownCandles {
  qint64 first = 0;
  qint64 last = 0;
};

ShownCandles shownCandles(ChartHarness& h) {
  const int paints = h.chart->paintCount();
  h.chart->repaint();
  if (h.chart->paintCount() == paints) return {};
  const std::span<const Candle> shown = h.chart->lastInput().candles;
  if (shown.empty()) return {};
  return {shown.front().time, shown.back().time};
}

// A slow mouse drag: after each move the backend answers any older page asked
// for before the pointer moves on, as it does while a trader drags.
bool slowDrag(ChartHarness& h, QPoint from, QPoint to, int steps) {
  NativeCandlestickChart* chart = h.chart.get();
  QTest::mousePress(chart, Qt::LeftButton, {}, from);
  for (int i = 1; i <= steps; ++i) {
    QTest::mouseMove(chart, from + (to - from) * i / steps);
    if (!QTest::qWaitFor([&] { return !chart->series().isLoadingOlder(); }, 5000)) return false;
    h.paint();
  }
  QTest::mouseRelease(chart, Qt::LeftButton, {}, to);
  return true;
}

struct ModifyCall {
  QString id;
  std::optional<double> stopLoss;
  std::optional<double> takeProfit;
};

QString utcText(qint64 ms) {
  return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(QStringLiteral("ddd yyyy-MM-dd HH:mm"));
}

// The candle drawn under a vertical line at `x`, as the last frame laid them out.
qint64 candleUnder(const NativeCandlestickChart& chart, double x) {
  const std::span<const Candle> shown = chart.lastInput().candles;
  const ChartGeometry geometry(chart.lastSize(), chart.activeSubpaneCount());
  const double origin = geometry.xOrigin(qsizetype(shown.size()), chart.spacing());
  const auto index = qsizetype(std::floor((x - origin) / chart.spacing()));
  return index >= 0 && index < qsizetype(shown.size()) ? shown[size_t(index)].time : 0;
}

// Where the leftmost candle drawn now begins: at or left of the chart's left
// edge when candles fill the view, further right when blank shows before it.
double leftmostCandleX(ChartHarness& h) {
  h.chart->repaint();
  double left = std::numeric_limits<double>::infinity();
  for (const QRectF& body : h.chart->scene().rectsOf(ChartPart::candleBody)) left = std::min(left, body.left());
  return left;
}

// The text of the price tag drawn in `color` on the price axis, if any.
QString priceTagIn(const NativeCandlestickChart& chart, QColor color) {
  const ChartScene& scene = chart.scene();
  for (const ChartOp* op : scene.opsOf(ChartPart::priceTag)) {
    if (op->kind != ChartOpKind::rects || op->color != color) continue;
    for (const QRectF& box : scene.rects(*op)) {
      for (const ChartTextItem& text : scene.textsOf(ChartPart::priceTag)) {
        if (box.contains(text.topLeft)) return text.shaped->text;
      }
    }
  }
  return {};
}

// The text of the price tag drawn in `color` nearest to `y` (a buy position's
// entry and take-profit tags share their colour).
QString priceTagNear(const NativeCandlestickChart& chart, QColor color, double y) {
  const ChartScene& scene = chart.scene();
  QString nearest;
  double distance = std::numeric_limits<double>::infinity();
  for (const ChartOp* op : scene.opsOf(ChartPart::priceTag)) {
    if (op->kind != ChartOpKind::rects || op->color != color) continue;
    for (const QRectF& box : scene.rects(*op)) {
      if (std::abs(box.center().y() - y) >= distance) continue;
      for (const ChartTextItem& text : scene.textsOf(ChartPart::priceTag)) {
        if (!box.contains(text.topLeft)) continue;
        nearest = text.shaped->text;
        distance = std::abs(box.center().y() - y);
      }
    }
  }
  return nearest;
}

// Every bar the feed holds between the series' first and last candle that the
// series lacks, as "from .. to (n bars)" runs.
QStringList missingBars(const test::ClosedMarketFeed& feed, const CandleList& candles, qint64 step) {
  QStringList runs;
  if (candles.isEmpty()) return runs;
  qsizetype next = 0;
  std::optional<qint64> runStart;
  qint64 runEnd = 0;
  int runBars = 0;
  const auto close = [&] {
    if (runStart) runs << QString("%1 .. %2 (%3 bars)").arg(utcText(*runStart), utcText(runEnd)).arg(runBars);
    runStart.reset();
    runBars = 0;
  };
  for (qint64 t = candles.first().time; t <= candles.last().time; t += step) {
    if (!feed.isOpen(t)) continue;
    while (next < candles.size() && candles[next].time < t) ++next;
    if (next < candles.size() && candles[next].time == t) {
      close();
      continue;
    }
    if (!runStart) runStart = t;
    runEnd = t;
    ++runBars;
  }
  close();
  return runs;
}

// Drags back until the chart shows a candle older than `time`, at most `drags` drags.
ShownCandles panBackTo(ChartHarness& h, qint64 time, int drags) {
  ShownCandles shown = shownCandles(h);
  for (int i = 0; i < drags && shown.first >= time; ++i) {
    if (!slowDrag(h, {1350, 500}, {50, 500}, 13)) return {};
    shown = shownCandles(h);
  }
  return shown;
}

// The older windows asked so far that were asked before, and those the
// request's limit does not cover.
QStringList badOlderWindows(const backend::LoopbackBackend& server, qint64 step) {
  QStringList bad;
  QList<std::pair<qint64, qint64>> windows;
  for (const backend::RecordedRequest& r : server.requestsTo("/api/forex/chart")) {
    if (!r.query.hasQueryItem("from")) continue;
    const qint64 from = r.query.queryItemValue("from").toLongLong();
    const qint64 to = r.query.queryItemValue("to").toLongLong();
    // The bars a window holds, as the backend counts them.
    const qint64 bars = to / step - (from + step - 1) / step + 1;
    if (bars > r.query.queryItemValue("limit").toLongLong()) {
      bad << QString("%1 .. %2: %3 bars, limit %4")
                 .arg(utcText(from), utcText(to))
                 .arg(bars)
                 .arg(r.query.queryItemValue("limit"));
    }
    if (windows.contains(std::pair(from, to))) bad << QString("%1 .. %2 asked again").arg(utcText(from), utcText(to));
    windows.append({from, to});
  }
  return bad;
}

}  // namespace

void ChartInteractionTest::dragKeepsTheCandlesInViewAndLoadsOnePage() {
  ChartHarness h;
  h.historyRows = 500;
  QVERIFY(h.start());
  auto& chart = h.open(h.inputs());
  QCOMPARE(chart.series().candles().size(), qsizetype(500));
  const qint64 step = chart.series().interval().durationMs;
  // Leftwards 65 px (10 candles) a move until the window's left edge nears the
  // oldest candle and an older page is asked for.
  QPoint at(1300, 500);
  QTest::mousePress(&chart, Qt::LeftButton, {}, at);
  ShownCandles before;
  for (int i = 0; i < 60 && !chart.series().isLoadingOlder(); ++i) {
    before = shownCandles(h);
    at -= QPoint(65, 0);
    if (at.x() < 40) {
      QTest::mouseRelease(&chart, Qt::LeftButton, {}, at);
      at = QPoint(1300, 500);
      QTest::mousePress(&chart, Qt::LeftButton, {}, at);
      continue;
    }
    QTest::mouseMove(&chart, at);
  }
  QVERIFY(chart.series().isLoadingOlder());
  // Asked while older candles still lay left of the window.
  QVERIFY(before.first > chart.series().candles().first().time);
  const ShownCandles asked = shownCandles(h);
  QCOMPARE(asked.last, before.last - 10 * step);
  QTRY_VERIFY_WITH_TIMEOUT(!chart.series().isLoadingOlder(), 5000);
  QCOMPARE(h.server.countTo("/api/forex/chart"), 2);
  const qsizetype added = chart.series().candles().size() - 500;
  QVERIFY(added > 0);

  // The page went in front: the same candles stay in view.
  const ShownCandles arrived = shownCandles(h);
  QCOMPARE(arrived.last, asked.last);
  QCOMPARE(arrived.first, asked.first);
  // The drag goes on back through the page: 10 candles a move, no page asked.
  for (int i = 1; i <= 5; ++i) {
    QTest::mouseMove(&chart, at - QPoint(65 * i, 0));
    QTRY_VERIFY_WITH_TIMEOUT(!chart.series().isLoadingOlder(), 5000);
    QCOMPARE(shownCandles(h).last, asked.last - 10 * i * step);
  }
  QTest::mouseRelease(&chart, Qt::LeftButton, {}, at - QPoint(65 * 5, 0));
  QCOMPARE(h.server.countTo("/api/forex/chart"), 2);
  QVERIFY(!chart.radialMenuOpen());
  QVERIFY(chart.confirmingLevel() == std::nullopt);
}

void ChartInteractionTest::panBackToTheCapAndForwardToTheNewest() {
  ChartHarness h;
  QVERIFY(h.start());
  auto& chart = h.open(h.inputs());
  const CandleSeries& series = chart.series();
  const qint64 step = series.interval().durationMs;
  const qint64 newest = series.candles().last().time;
  const qsizetype cap = maxBars(series.interval().api);
  QCOMPARE(cap, qsizetype(2500));
  // Drags of 1,300 px (200 candles) back: each moves the window back by what the
  // pointer moved (a candle more or less, from the fractions carried by the
  // offset) and asks at most one page, until the series holds the cap.
  int drags = 0;
  while (series.candles().size() < cap && drags < 40) {
    const int asked = h.server.countTo("/api/forex/chart");
    const ShownCandles before = shownCandles(h);
    QVERIFY(slowDrag(h, {1350, 500}, {50, 500}, 13));
    ++drags;
    QVERIFY2(h.server.countTo("/api/forex/chart") - asked <= 1, qPrintable(QString("drag %1").arg(drags)));
    const qint64 moved = (before.last - shownCandles(h).last) / step;
    QVERIFY2(moved >= 199 && moved <= 201, qPrintable(QString("drag %1 moved %2 candles").arg(drags).arg(moved)));
  }
  QCOMPARE(series.candles().size(), cap);
  // Every page asked for went in front, none thrown away whole.
  const int pages = h.server.countTo("/api/forex/chart") - 1;
  QCOMPARE(pages, 6);  // 400 candles, then 400 a page up to 2,800, trimmed to 2,500
  // At the cap the pan goes on to 4 candles from the oldest, and asks nothing more.
  for (int i = 0; i < 4; ++i) QVERIFY(slowDrag(h, {1350, 500}, {50, 500}, 13));
  QCOMPARE(h.server.countTo("/api/forex/chart"), 1 + pages);
  QCOMPARE(series.rightOffset(), double(cap - 4));
  QCOMPARE(shownCandles(h).last, series.candles()[3].time);
  QCOMPARE(shownCandles(h).first, series.candles().first().time);
  QVERIFY(series.candles().first().time < newest - (cap - 100) * step);

  // And forward again to the newest candle.
  for (int i = 0; i < 30 && series.rightOffset() > 0; ++i) QVERIFY(slowDrag(h, {50, 500}, {1350, 500}, 13));
  QCOMPARE(series.rightOffset(), 0.0);
  QCOMPARE(shownCandles(h).last, newest);
  QCOMPARE(series.candles().size(), cap);
  QCOMPARE(h.server.countTo("/api/forex/chart"), 1 + pages);
}

void ChartInteractionTest::theStartOfHistoryIsAskedForOnce() {
  ChartHarness h;
  QVERIFY(h.start());
  auto& chart = h.open(h.inputs());
  // The backend holds nothing before the first window.
  h.emptyHistory = true;
  const qint64 oldest = chart.series().candles().first().time;
  QVERIFY(slowDrag(h, {1350, 500}, {50, 500}, 13));
  QVERIFY(slowDrag(h, {1350, 500}, {50, 500}, 13));
  QCOMPARE(chart.series().rightOffset(), 396.0);
  QCOMPARE(h.server.countTo("/api/forex/chart"), 2);
  // Back and forth at the oldest candle: nothing more is asked.
  QVERIFY(slowDrag(h, {600, 500}, {1000, 500}, 8));
  QVERIFY(slowDrag(h, {1350, 500}, {50, 500}, 13));
  QCOMPARE(h.server.countTo("/api/forex/chart"), 2);
  QCOMPARE(chart.series().candles().first().time, oldest);
  QCOMPARE(shownCandles(h).first, oldest);
  // A new first load may find older history again.
  h.emptyHistory = false;
  h.clock.advance(60'000);
  test::await(chart.series().loadInitial());
  QVERIFY(slowDrag(h, {1350, 500}, {50, 500}, 13));
  QVERIFY(slowDrag(h, {1350, 500}, {50, 500}, 13));
  QCOMPARE(h.server.countTo("/api/forex/chart"), 4);
  QCOMPARE(chart.series().candles().size(), qsizetype(800));
}

void ChartInteractionTest::panningBackCrossesAClosedMarket_data() {
  QTest::addColumn<QString>("interval");
  QTest::addColumn<QString>("now");
  QTest::addColumn<QString>("holiday");
  QTest::addColumn<QString>("closed");    // when the market closed last
  QTest::addColumn<QString>("reopened");  // and opened again
  const QString weekendClosed = "2024-03-01T22:00:00Z";
  const QString weekendOpened = "2024-03-03T22:00:00Z";
  QTest::newRow("M1, Monday") << "1m"
                              << "2024-03-04T06:00:00Z"
                              << "" << weekendClosed << weekendOpened;
  QTest::newRow("M1, Tuesday") << "1m"
                               << "2024-03-05T04:30:00Z"
                               << "" << weekendClosed << weekendOpened;
  QTest::newRow("M5, Tuesday") << "5m"
                               << "2024-03-05T10:07:00Z"
                               << "" << weekendClosed << weekendOpened;
  QTest::newRow("M5, Wednesday") << "5m"
                                 << "2024-03-06T15:00:00Z"
                                 << "" << weekendClosed << weekendOpened;
  QTest::newRow("M5, Thursday") << "5m"
                                << "2024-03-07T10:07:00Z"
                                << "" << weekendClosed << weekendOpened;
  QTest::newRow("M5, Friday") << "5m"
                              << "2024-03-08T20:00:00Z"
                              << "" << weekendClosed << weekendOpened;
  QTest::newRow("M1, the day after Christmas") << "1m"
                                               << "2024-12-26T08:00:00Z"
                                               << "2024-12-25"
                                               << "2024-12-24T22:00:00Z"
                                               << "2024-12-25T22:00:00Z";
  // New Year's Day on a Monday: closed from Friday to Monday night.
  QTest::newRow("M1, after New Year's Monday") << "1m"
                                               << "2024-01-02T10:00:00Z"
                                               << "2024-01-01"
                                               << "2023-12-29T22:00:00Z"
                                               << "2024-01-01T22:00:00Z";
  QTest::newRow("M5, after New Year's Monday") << "5m"
                                               << "2024-01-03T10:00:00Z"
                                               << "2024-01-01"
                                               << "2023-12-29T22:00:00Z"
                                               << "2024-01-01T22:00:00Z";
}

void ChartInteractionTest::panningBackCrossesAClosedMarket() {
  QFETCH(QString, interval);
  QFETCH(QString, now);
  QFETCH(QString, holiday);
  QFETCH(QString, closed);
  QFETCH(QString, reopened);
  ChartHarness h;
  h.clock.setNow(test::utcMs(qPrintable(now)));
  h.feed = test::ClosedMarketFeed{};
  if (!holiday.isEmpty()) h.feed->holidays = {QDate::fromString(holiday, Qt::ISODate)};
  QVERIFY(h.start());
  auto& chart = h.open(h.inputs(interval));
  const CandleSeries& series = chart.series();
  const qint64 step = series.interval().durationMs;
  const qint64 closedAt = test::utcMs(qPrintable(closed));
  const qint64 openedAt = test::utcMs(qPrintable(reopened));
  QVERIFY(series.candles().first().time > openedAt);  // the first window ends after the closure

  // Back over the closure: the trader sees the candles from before it.
  const ShownCandles shown = panBackTo(h, closedAt, 20);
  QVERIFY2(shown.first < closedAt, qPrintable(QString("the chart stops at %1 to %2, the market having closed at %3")
                                                  .arg(utcText(shown.first), utcText(shown.last), utcText(closedAt))));
  // The last bar before the closure is followed by the first after it.
  const CandleList& candles = series.candles();
  const auto reopen = std::ranges::find(candles, openedAt, &Candle::time);
  QVERIFY(reopen != candles.end() && reopen != candles.begin());
  QCOMPARE(utcText((reopen - 1)->time), utcText(closedAt - step));
  QVERIFY2(missingBars(*h.feed, candles, step).isEmpty(), qPrintable(missingBars(*h.feed, candles, step).join("; ")));
  // Each older window was asked once, within the rows a request brings.
  QVERIFY2(badOlderWindows(h.server, step).isEmpty(), qPrintable(badOlderWindows(h.server, step).join("; ")));
}

void ChartInteractionTest::theStartOfHistoryBehindAWeekendIsAskedForOnce() {
  ChartHarness h;
  h.clock.setNow(test::utcMs("2024-03-05T16:00:00Z"));
  h.feed = test::ClosedMarketFeed{};
  const qint64 start = test::utcMs("2024-03-01T12:00:00Z");  // a Friday
  h.feed->historyStartMs = start;
  QVERIFY(h.start());
  auto& chart = h.open(h.inputs("5m"));
  const qint64 step = chart.series().interval().durationMs;
  // Back over the weekend to the first bar the backend holds.
  const ShownCandles shown = panBackTo(h, start + step, 12);
  QCOMPARE(utcText(shown.first), utcText(start));
  QCOMPARE(utcText(chart.series().candles().first().time), utcText(start));
  // At the oldest candle, back and forth: nothing more is asked.
  QVERIFY(slowDrag(h, {1350, 500}, {50, 500}, 13));
  const int asked = h.server.countTo("/api/forex/chart");
  QVERIFY(slowDrag(h, {600, 500}, {1000, 500}, 8));
  QVERIFY(slowDrag(h, {1350, 500}, {50, 500}, 13));
  QVERIFY(slowDrag(h, {1350, 500}, {50, 500}, 13));
  QCOMPARE(h.server.countTo("/api/forex/chart"), asked);
  QCOMPARE(utcText(shownCandles(h).first), utcText(start));
  QVERIFY2(missingBars(*h.feed, chart.series().candles(), step).isEmpty(),
           qPrintable(missingBars(*h.feed, chart.series().candles(), step).join("; ")));
  QVERIFY2(badOlderWindows(h.server, step).isEmpty(), qPrintable(badOlderWindows(h.server, step).join("; ")));
}

void ChartInteractionTest::olderPagesLeaveNoGap_data() {
  QTest::addColumn<QString>("interval");
  QTest::newRow("H1") << "1h";
  QTest::newRow("H4") << "4h";
  QTest::newRow("D1") << "1d";
}

void ChartInteractionTest::olderPagesLeaveNoGap() {
  QFETCH(QString, interval);
  ChartHarness h;
  h.clock.setNow(test::utcMs("2024-03-07T10:07:00Z"));
  h.feed = test::ClosedMarketFeed{};
  // This backend cuts a long window to its oldest rows.
  h.feed->oldestFirst = true;
  QVERIFY(h.start());
  auto& chart = h.open(h.inputs(interval));
  const qint64 step = chart.series().interval().durationMs;
  // Two pages back.
  for (int i = 0; i < 12 && h.server.countTo("/api/forex/chart") < 3; ++i) {
    QVERIFY(slowDrag(h, {1350, 500}, {50, 500}, 13));
  }
  QCOMPARE(h.server.countTo("/api/forex/chart"), 3);
  const QStringList missing = missingBars(*h.feed, chart.series().candles(), step);
  QVERIFY2(missing.isEmpty(), qPrintable("missing " + missing.join("; ")));
  QVERIFY2(badOlderWindows(h.server, step).isEmpty(), qPrintable(badOlderWindows(h.server, step).join("; ")));
}

void ChartInteractionTest::candlesReachTheLeftEdgeWhilePanningBack_data() {
  QTest::addColumn<QString>("interval");
  QTest::addColumn<int>("zoomOutNotches");
  QTest::newRow("M1") << "1m" << 0;
  QTest::newRow("M1 zoomed out") << "1m" << 6;
  QTest::newRow("M15") << "15m" << 0;
  QTest::newRow("H4 zoomed out") << "4h" << 6;
  QTest::newRow("D1") << "1d" << 0;
}

void ChartInteractionTest::candlesReachTheLeftEdgeWhilePanningBack() {
  QFETCH(QString, interval);
  QFETCH(int, zoomOutNotches);
  ChartHarness h;
  h.clock.setNow(test::utcMs("2024-03-07T10:07:00Z"));
  h.feed = test::ClosedMarketFeed{};
  QVERIFY(h.start());
  auto& chart = h.open(h.inputs(interval), {1280, 800});
  const CandleSeries& series = chart.series();
  for (int i = 0; i < zoomOutNotches; ++i) sendWheel(&chart, {0, -120});
  QTRY_VERIFY_WITH_TIMEOUT(!series.isLoadingOlder(), 5000);
  const double spacing = chart.spacing();
  QCOMPARE(spacing, zoomOutNotches > 0 ? 3.0 : 6.5);
  QVERIFY2(leftmostCandleX(h) < spacing, qPrintable(QString("blank up to x %1").arg(leftmostCandleX(h))));

  // Moves of a quarter of the chart, the backend answering between them as it
  // does while the trader drags: right after each move, before any page asked
  // then has come, candles reach the left edge.
  const qsizetype cap = maxBars(series.interval().api);
  const int quarter = (1280 - 62) / 4;
  QPoint at(1200, 400);
  QTest::mousePress(&chart, Qt::LeftButton, {}, at);
  int moves = 0;
  while (series.candles().size() < cap && moves < 120) {
    if (at.x() - quarter < 40) {
      QTest::mouseRelease(&chart, Qt::LeftButton, {}, at);
      at = QPoint(1200, 400);
      QTest::mousePress(&chart, Qt::LeftButton, {}, at);
    }
    at -= QPoint(quarter, 0);
    QTest::mouseMove(&chart, at);
    ++moves;
    const double left = leftmostCandleX(h);
    QVERIFY2(left < spacing, qPrintable(QString("move %1: blank from the left edge to x %2, %3 candles held")
                                            .arg(moves)
                                            .arg(left)
                                            .arg(series.candles().size())));
    QTRY_VERIFY_WITH_TIMEOUT(!series.isLoadingOlder(), 5000);
  }
  QTest::mouseRelease(&chart, Qt::LeftButton, {}, at);
  QCOMPARE(series.candles().size(), cap);
}

void ChartInteractionTest::aNewBarKeepsTheCandlesInView_data() {
  QTest::addColumn<int>("dragPx");
  QTest::newRow("panned back") << 650;
  QTest::newRow("at the newest candle") << 0;
}

void ChartInteractionTest::aNewBarKeepsTheCandlesInView() {
  QFETCH(int, dragPx);
  ChartHarness h;
  QVERIFY(h.start());
  NativeCandlestickChartInputs in = h.inputs("1m");
  auto& chart = h.open(in);
  const CandleSeries& series = chart.series();
  if (dragPx > 0) mouseDrag(&chart, {1000, 500}, {{990, 500}, {1000.0 - dragPx, 500}});
  chart.toggleCrosshair();  // a still crosshair
  const double x = chart.crosshairPoint()->x();
  const ShownCandles before = shownCandles(h);
  const qint64 under = candleUnder(chart, x);
  QVERIFY(under > 0);
  // A bar opens each minute.
  for (int minute = 1; minute <= 3; ++minute) {
    h.clock.advance(60'000);
    const qint64 opened = h.clock.nowMs() / 60'000 * 60'000;
    in.tick = test::priceTick(series.candles().last().close, h.clock.nowMs());
    chart.setInputs(in);
    h.clock.advance(CandleSeries::kLiveMergeMs);
    QCOMPARE(series.candles().last().time, opened);
    const ShownCandles after = shownCandles(h);
    if (dragPx > 0) {
      QCOMPARE(utcText(after.first), utcText(before.first));
      QCOMPARE(utcText(after.last), utcText(before.last));
      QCOMPARE(utcText(candleUnder(chart, x)), utcText(under));
    } else {
      // At the newest candle the chart follows the market.
      QCOMPARE(utcText(after.last), utcText(opened));
      QCOMPARE(utcText(candleUnder(chart, x)), utcText(under + minute * 60'000));
    }
  }
}

void ChartInteractionTest::wheelZoomsAndShiftWheelPans() {
  ChartHarness h;
  QVERIFY(h.start());
  auto& chart = h.open(h.inputs());
  sendWheel(&chart, {0, 120});
  QVERIFY(chart.spacing() > 6.5);
  sendWheel(&chart, {0, -240});
  QVERIFY(chart.spacing() < 6.5);
  for (int i = 0; i < 30; ++i) sendWheel(&chart, {0, 120});
  QCOMPARE(chart.spacing(), 24.0);
  QCOMPARE(chart.series().rightOffset(), 0.0);
  sendWheel(&chart, {0, -120}, Qt::ShiftModifier);
  QCOMPARE(chart.spacing(), 24.0);
  QCOMPARE(chart.series().rightOffset(), 2.0);  // 48 px at 24 px a candle
}

void ChartInteractionTest::doubleClickResetsWithoutOpeningTheWheel() {
  ChartHarness h;
  QVERIFY(h.start());
  auto& chart = h.open(h.inputs());
  chart.toggleCrosshair();
  chart.setSpacing(12);
  chart.series().setRightOffset(40);
  const QPointF at(700, 500);
  sendMouse(&chart, QEvent::MouseButtonPress, at, Qt::LeftButton);
  sendMouse(&chart, QEvent::MouseButtonRelease, at, Qt::NoButton);
  sendMouse(&chart, QEvent::MouseButtonDblClick, at, Qt::LeftButton);
  sendMouse(&chart, QEvent::MouseButtonRelease, at, Qt::NoButton);
  h.clock.advance(doubleClickMs() * 2);
  QCOMPARE(chart.spacing(), 6.5);
  QCOMPARE(chart.series().rightOffset(), 0.0);
  QVERIFY(!chart.crosshairPoint());
  QVERIFY(chart.crosshairMode());
  QVERIFY(!chart.radialMenuOpen());
}

void ChartInteractionTest::levelDragAsksBeforeModifying_data() {
  QTest::addColumn<bool>("takeProfit");
  QTest::addColumn<bool>("confirm");
  QTest::addColumn<bool>("otherLevelSet");
  QTest::newRow("stop-loss confirmed") << false << true << true;
  QTest::newRow("stop-loss cancelled") << false << false << true;
  QTest::newRow("take-profit confirmed, no stop-loss") << true << true << false;
}

void ChartInteractionTest::levelDragAsksBeforeModifying() {
  QFETCH(bool, takeProfit);
  QFETCH(bool, confirm);
  QFETCH(bool, otherLevelSet);
  ChartHarness h;
  QVERIFY(h.start());
  NativeCandlestickChartInputs in = h.inputs();
  QList<ModifyCall> calls;
  in.onModifyPosition = [&](const ForexPosition& p, std::optional<double> sl, std::optional<double> tp) {
    calls.append({p.id, sl, tp});
  };
  auto& chart = h.open(in);
  const PriceRange range = chart.lastInput().range;
  const double span = range.high - range.low;
  const double sl = range.low + 0.2 * span;
  const double tp = range.low + 0.8 * span;
  in.positions = {chartPosition(range.low + 0.5 * span, takeProfit && !otherLevelSet ? std::nullopt : std::optional(sl),
                                !takeProfit && !otherLevelSet ? std::nullopt : std::optional(tp), 3.2)};
  chart.setInputs(in);
  h.paint();
  const double grabbed = takeProfit ? tp : sl;
  const double y = hitAreaOf(chart).yOf(grabbed);
  sendMouse(&chart, QEvent::MouseButtonPress, {600, y}, Qt::LeftButton);
  sendMouse(&chart, QEvent::MouseMove, {600, y + 20}, Qt::LeftButton);
  sendMouse(&chart, QEvent::MouseMove, {620, y + 45}, Qt::LeftButton);
  QVERIFY(chart.draggedLevel());
  const double dragged = chart.draggedLevel()->price;
  QVERIFY(dragged < grabbed);
  QCOMPARE(std::round(dragged * 1e5) / 1e5, dragged);
  QCOMPARE(chart.series().rightOffset(), 0.0);  // a level drag does not pan
  QVERIFY(chart.crosshairPoint());              // the drag shows its price on the crosshair
  sendMouse(&chart, QEvent::MouseButtonRelease, {620, y + 45}, Qt::NoButton);

  ConfirmDialog* dialog = dialogOver(&chart);
  QVERIFY(dialog);
  // With the drag over, its crosshair lines and price tag are gone.
  h.paint();
  QVERIFY(!chart.crosshairMode());
  QVERIFY(!chart.lastInput().crosshair);
  const QStringList texts = labelTexts(dialog);
  QVERIFY(texts.contains(takeProfit ? "Update take profit?" : "Update stop loss?"));
  QVERIFY(texts.contains(QString("EURUSD BUY\n%1").arg(dragged, 0, 'f', 5)));
  // While the question is open the line stays where it was dropped.
  h.paint();
  QVERIFY(chart.lastInput().draggedLevel);
  QCOMPARE(chart.lastInput().draggedLevel->price, dragged);

  (confirm ? dialog->confirmButton() : dialog->cancelButton())->click();
  QTRY_VERIFY(!dialogOver(&chart));
  h.paint();
  QVERIFY(!chart.lastInput().draggedLevel);
  QVERIFY(!chart.lastInput().crosshair);
  QVERIFY(chart.scene().textsOf(ChartPart::crosshair).empty());
  if (!confirm) {
    QVERIFY(calls.isEmpty());
    return;
  }
  QCOMPARE(calls.size(), 1);
  QCOMPARE(calls[0].id, QString("pos-1"));
  const std::optional<double> other = otherLevelSet ? std::optional(takeProfit ? sl : tp) : std::nullopt;
  QCOMPARE(takeProfit ? calls[0].takeProfit : calls[0].stopLoss, std::optional(dragged));
  QCOMPARE(takeProfit ? calls[0].stopLoss : calls[0].takeProfit, other);
}

void ChartInteractionTest::aLevelIsGrabbedOnlyByAnUpOrDownDrag_data() {
  QTest::addColumn<bool>("takeProfit");
  QTest::addColumn<double>("pressX");
  QTest::addColumn<double>("below");  // px below the line at the press
  QTest::addColumn<QPoint>("move");
  QTest::addColumn<bool>("grabs");
  QTest::newRow("400 px left from 12 px below a stop-loss pans") << false << 900.0 << 12.0 << QPoint(-400, 0) << false;
  QTest::newRow("right and a little down on a take-profit pans") << true << 300.0 << 0.0 << QPoint(300, 60) << false;
  QTest::newRow("left from 17 px above a stop-loss pans") << false << 1200.0 << -17.0 << QPoint(-250, -30) << false;
  QTest::newRow("up from 12 px below a stop-loss grabs it") << false << 900.0 << 12.0 << QPoint(15, -80) << true;
  QTest::newRow("down on the take-profit's tag grabs it") << true << 1370.0 << 3.0 << QPoint(-40, 120) << true;
}

void ChartInteractionTest::aLevelIsGrabbedOnlyByAnUpOrDownDrag() {
  QFETCH(bool, takeProfit);
  QFETCH(double, pressX);
  QFETCH(double, below);
  QFETCH(QPoint, move);
  QFETCH(bool, grabs);
  ChartHarness h;
  QVERIFY(h.start());
  NativeCandlestickChartInputs in = h.inputs();
  auto& chart = h.open(in);
  const PriceRange range = chart.lastInput().range;
  const double sl = range.low + 0.25 * (range.high - range.low);
  const double tp = range.high - 0.25 * (range.high - range.low);
  in.positions = {chartPosition((sl + tp) / 2, sl, tp, 1.5)};
  chart.setInputs(in);
  h.paint();
  const double level = takeProfit ? tp : sl;
  const QPoint from(qRound(pressX), qRound(hitAreaOf(chart).yOf(level) + below));
  // A hand's drag: 20 moves along the way.
  QTest::mousePress(&chart, Qt::LeftButton, {}, from);
  for (int i = 1; i <= 20; ++i) QTest::mouseMove(&chart, from + move * i / 20);
  QCOMPARE(bool(chart.draggedLevel()), grabs);
  QTest::mouseRelease(&chart, Qt::LeftButton, {}, from + move);
  // Only a grabbed level asks to change the position.
  ConfirmDialog* dialog = dialogOver(&chart);
  QCOMPARE(dialog != nullptr, grabs);
  if (dialog) {
    dialog->cancelButton()->click();
    QTRY_VERIFY(!dialogOver(&chart));
  }
  h.paint();
  QVERIFY(!chart.lastInput().crosshair);
  if (grabs) {
    QCOMPARE(chart.series().rightOffset(), 0.0);
  } else {
    // The chart moved against the pointer instead.
    QCOMPARE(chart.series().rightOffset(), std::max(0.0, -move.x() / 6.5));
    if (move.x() > 0) QCOMPARE(chart.series().rightOffset(), 0.0);
  }
}

void ChartInteractionTest::draggedLevelWidensANearRange() {
  ChartHarness h;
  QVERIFY(h.start());
  NativeCandlestickChartInputs in = h.inputs();
  auto& chart = h.open(in);
  const PriceRange plain = chart.lastInput().range;
  const double span = plain.high - plain.low;  // padded: wider than the candles' span
  in.positions = {chartPosition(plain.low + 0.5 * span, plain.low + 0.3 * span, std::nullopt, 0)};
  chart.setInputs(in);
  const double close = chart.series().candles().last().close;
  const auto rangeWith = [&](double price) {
    chart.setDraggedLevel(DraggedLevel<ForexPosition>{in.positions[0], LevelKind::stopLoss, price});
    h.paint();
    return chart.lastInput().range;
  };
  const PriceRange near = rangeWith(plain.low - 0.5 * span);
  QVERIFY(near.low < plain.low - 0.5 * span);
  const PriceRange far = rangeWith(close - 4 * span);
  QCOMPARE(far, plain);
}

void ChartInteractionTest::aDraggedLevelStaysUnderThePointer() {
  ChartHarness h;
  QVERIFY(h.start());
  NativeCandlestickChartInputs in = h.inputs();
  auto& chart = h.open(in);
  const PriceRange range = chart.lastInput().range;
  const double span = range.high - range.low;
  in.positions = {chartPosition(range.low + 0.5 * span, range.low + 0.3 * span, range.low + 0.8 * span, 2.5)};
  chart.setInputs(in);
  h.paint();
  const ChartGeometry geometry(chart.lastSize(), 0);
  const QColor crosshair = chart.lastInput().colors.crosshair;
  const QColor stopLoss = QColor::fromRgba(ChartColors::kSell);
  // Down past the lowest candle, where the range widens as the line goes, to
  // the lowest a line is drawn, 12 px above the bottom of the price area.
  QPoint at(700, qRound(hitAreaOf(chart).yOf(range.low + 0.3 * span)));
  QTest::mousePress(&chart, Qt::LeftButton, {}, at);
  QString tag;
  double price = 0;
  int moves = 0;
  while (at.y() + 6 <= geometry.mainBottom() - 12) {
    at += QPoint(0, moves == 0 ? 12 : 6);  // the first move past the drag distance
    QTest::mouseMove(&chart, at);
    ++moves;
    h.paint();
    QVERIFY(chart.draggedLevel());
    price = chart.draggedLevel()->price;
    tag = priceTagIn(chart, stopLoss);
    const auto lines = chart.scene().linesOf(ChartPart::stopLossLine);
    QCOMPARE(lines.size(), size_t(1));
    QVERIFY2(std::abs(lines[0].y1() - at.y()) < 1 && tag == priceTagIn(chart, crosshair),
             qPrintable(QString("move %1: pointer at y %2, line at y %3; tag %4, crosshair %5")
                            .arg(moves)
                            .arg(at.y())
                            .arg(lines[0].y1())
                            .arg(tag, priceTagIn(chart, crosshair))));
    QCOMPARE(tag, QString::number(price, 'f', 5));
  }
  const double lowest = std::ranges::min(chart.lastInput().candles, {}, &Candle::low).low;
  QVERIFY(price < lowest);  // the line went past the candles
  QTest::mouseRelease(&chart, Qt::LeftButton, {}, at);
  ConfirmDialog* dialog = dialogOver(&chart);
  QVERIFY(dialog);
  QVERIFY(labelTexts(dialog).contains("EURUSD BUY\n" + tag));
  // While the question is open the line stays where it was dropped.
  h.paint();
  QCOMPARE(priceTagIn(chart, stopLoss), tag);
  QVERIFY(std::abs(chart.scene().linesOf(ChartPart::stopLossLine)[0].y1() - at.y()) < 1);
  dialog->cancelButton()->click();
  QTRY_VERIFY(!dialogOver(&chart));
}

void ChartInteractionTest::aLevelDraggedPastThePaneStaysDrawn_data() {
  QTest::addColumn<QSize>("window");
  QTest::addColumn<bool>("lowerStudies");
  QTest::addColumn<bool>("takeProfit");
  QTest::addColumn<bool>("up");
  for (const QSize window : {QSize(1280, 800), QSize(1920, 1080)}) {
    for (const bool lowerStudies : {false, true}) {
      const QString size = QStringLiteral("%1x%2").arg(window.width()).arg(window.height());
      const QString studies = lowerStudies ? QStringLiteral(", three lower studies") : QString();
      QTest::newRow(qPrintable("stop-loss below the pane, " + size + studies))
          << window << lowerStudies << false << false;
      QTest::newRow(qPrintable("take-profit above the pane, " + size + studies))
          << window << lowerStudies << true << true;
    }
  }
}

void ChartInteractionTest::aLevelDraggedPastThePaneStaysDrawn() {
  QFETCH(QSize, window);
  QFETCH(bool, lowerStudies);
  QFETCH(bool, takeProfit);
  QFETCH(bool, up);
  AppThemeHost::instance().apply(AppThemes::lightTheme());
  ChartHarness h;
  QVERIFY(h.start(lowerStudies ? QStringList{"rsi-14", "macd", "stoch"} : QStringList{}));
  NativeCandlestickChartInputs in = h.inputs();
  auto& chart = h.open(in, window);
  QCOMPARE(chart.activeSubpaneCount(), lowerStudies ? 3 : 0);
  const PriceRange range = chart.lastInput().range;
  const double span = range.high - range.low;
  const double sl = range.low + 0.3 * span;
  const double tp = range.low + 0.8 * span;
  in.positions = {chartPosition(range.low + 0.5 * span, sl, tp, 2.5)};
  chart.setInputs(in);
  h.paint();
  const ChartGeometry geometry(chart.lastSize(), chart.activeSubpaneCount());
  const ChartPart part = takeProfit ? ChartPart::takeProfitLine : ChartPart::stopLossLine;
  const QColor color = QColor::fromRgba(takeProfit ? ChartColors::kBuy : ChartColors::kSell);
  const QColor crosshair = chart.lastInput().colors.crosshair;
  // In 4 px moves from the line to 60 px past the pane's edge: above the chart
  // area, or below the sub-panes and the time axis.
  QPoint at(window.width() / 2, qRound(hitAreaOf(chart).yOf(takeProfit ? tp : sl)));
  const int step = up ? -4 : 4;
  const double past = up ? -60 : window.height() + 60;
  QTest::mousePress(&chart, Qt::LeftButton, {}, at);
  QString tag;
  std::optional<double> last;
  int moves = 0;
  while (up ? at.y() + step >= past : at.y() + step <= past) {
    at += QPoint(0, step);
    QTest::mouseMove(&chart, at);
    ++moves;
    h.paint();
    const QString where = QString("move %1, pointer at y %2").arg(moves).arg(at.y());
    if (!chart.draggedLevel()) continue;  // not past the drag distance yet
    const double price = chart.draggedLevel()->price;
    // The level follows the pointer one way or holds; it never turns back.
    if (last) {
      QVERIFY2(up ? price >= *last : price <= *last,
               qPrintable(where + QString(": %1 after %2").arg(price, 0, 'f', 5).arg(*last, 0, 'f', 5)));
    }
    last = price;
    const auto lines = chart.scene().linesOf(part);
    QVERIFY2(lines.size() == 1,
             qPrintable(where + QString(": %1 lines at %2").arg(lines.size()).arg(price, 0, 'f', 5)));
    QVERIFY2(lines[0].y1() >= ChartGeometry::kTopInset && lines[0].y1() <= geometry.mainBottom(),
             qPrintable(where + QString(": the line at y %1").arg(lines[0].y1())));
    tag = priceTagNear(chart, color, lines[0].y1());
    QVERIFY2(tag == QString::number(price, 'f', 5) && priceTagIn(chart, crosshair) == tag,
             qPrintable(where + QString(": level %1, tag \"%2\", crosshair tag \"%3\"")
                                    .arg(price, 0, 'f', 5)
                                    .arg(tag, priceTagIn(chart, crosshair))));
  }
  QVERIFY(last);
  QVERIFY(up ? *last > tp : *last < sl);
  // Back over the candles the line is under the pointer again; out once more to
  // the same place, the level is the same.
  const QPoint inside(at.x(), qRound(up ? geometry.mainBottom() * 0.25 : geometry.mainBottom() * 0.75));
  QTest::mouseMove(&chart, inside);
  h.paint();
  QVERIFY(std::abs(chart.scene().linesOf(part).at(0).y1() - inside.y()) < 1);
  QVERIFY(up ? chart.draggedLevel()->price < *last : chart.draggedLevel()->price > *last);
  QTest::mouseMove(&chart, at);
  h.paint();
  QCOMPARE(chart.draggedLevel()->price, *last);
  QCOMPARE(priceTagNear(chart, color, chart.scene().linesOf(part).at(0).y1()), tag);
  if (lowerStudies && takeProfit) {
    test::saveScreen(&chart, test::desktopScreenName("forex_chart_take_profit_held_above_the_pane", window, false));
  }
  QTest::mouseRelease(&chart, Qt::LeftButton, {}, at);
  ConfirmDialog* dialog = dialogOver(&chart);
  QVERIFY(dialog);
  // The dialog offers the price the line showed last, and the line stays there.
  QVERIFY2(labelTexts(dialog).contains("EURUSD BUY\n" + tag),
           qPrintable(QString("line showed %1; dialog says %2").arg(tag, labelTexts(dialog).join(" | "))));
  h.paint();
  const auto lines = chart.scene().linesOf(part);
  QCOMPARE(lines.size(), size_t(1));
  QCOMPARE(priceTagNear(chart, color, lines[0].y1()), tag);
  dialog->cancelButton()->click();
  QTRY_VERIFY(!dialogOver(&chart));
}

void ChartInteractionTest::aLevelDragUnderTheChipsEnds_data() {
  QTest::addColumn<QSize>("size");
  QTest::addColumn<QStringList>("studies");
  QTest::addColumn<bool>("takeProfit");
  QTest::addColumn<double>("lineY");      // px below the chart's top, under the chip row
  QTest::addColumn<bool>("releaseLost");  // the release goes to another window
  const QStringList three{"ema-20", "rsi-14", "macd"};
  QTest::newRow("1280 px, stop-loss 48 px down") << QSize(1280, 800) << QStringList() << false << 48.0 << false;
  QTest::newRow("1280 px, take-profit 38 px down") << QSize(1280, 800) << QStringList() << true << 38.0 << false;
  QTest::newRow("1920 px, three studies, take-profit 58 px down")
      << QSize(1920, 1080) << three << true << 58.0 << false;
  QTest::newRow("1920 px, three studies, stop-loss 44 px down") << QSize(1920, 1080) << three << false << 44.0 << false;
  QTest::newRow("1280 px, stop-loss 48 px down, release lost")
      << QSize(1280, 800) << QStringList() << false << 48.0 << true;
  QTest::newRow("1920 px, three studies, take-profit 58 px down, release lost")
      << QSize(1920, 1080) << three << true << 58.0 << true;
}

void ChartInteractionTest::aLevelDragUnderTheChipsEnds() {
  QFETCH(QSize, size);
  QFETCH(QStringList, studies);
  QFETCH(bool, takeProfit);
  QFETCH(double, lineY);
  QFETCH(bool, releaseLost);
  ChartHarness h;
  QVERIFY(h.start(studies));
  NativeCandlestickChartInputs in = h.inputs();
  QList<ModifyCall> calls;
  in.onModifyPosition = [&](const ForexPosition& p, std::optional<double> sl, std::optional<double> tp) {
    calls.append({p.id, sl, tp});
  };
  auto& chart = h.open(in, size);
  QCOMPARE(chart.chipRow()->chipIds(), studies);
  const PriceRange range = chart.lastInput().range;
  const double span = range.high - range.low;
  // The level the backend holds lies on a line under the chip row: a buy's
  // take-profit or a sell's stop-loss, above the entry.
  const double held = snapPrice(5, ChartGeometry(chart.lastSize(), chart.activeSubpaneCount()).yToPrice(lineY, range));
  const double other = range.low + 0.15 * span;
  ForexPosition position =
      chartPosition(range.low + 0.5 * span, takeProfit ? other : held, takeProfit ? held : other, 1.2);
  if (!takeProfit) position.side = QStringLiteral("SELL");
  in.positions = {position};
  chart.setInputs(in);
  h.paint();
  const ChartPart line = takeProfit ? ChartPart::takeProfitLine : ChartPart::stopLossLine;
  // Nothing dragged, and the line drawn at the held price (none while that lies
  // out of view; held inside the band of trade lines when near its edge).
  const auto drawnAtHeld = [&] {
    h.paint();
    if (chart.draggedLevel() || chart.lastInput().draggedLevel) return false;
    const auto lines = chart.scene().linesOf(line);
    const PriceRange shown = chart.lastInput().range;
    if (held < shown.low || held > shown.high) return lines.empty();
    const double y =
        ChartGeometry(chart.lastSize(), chart.activeSubpaneCount()).clampToLevelLines(hitAreaOf(chart).yOf(held));
    return lines.size() == 1 && std::abs(lines[0].y1() - y) < 0.5;
  };
  QVERIFY(drawnAtHeld());
  const double heldY = hitAreaOf(chart).yOf(held);
  QVERIFY(heldY >= 36 && heldY <= 60);
  ChartIndicatorChipRow* chips = chart.chipRow();
  const QPoint at(qRound(chips->x() + chips->chipRects().last().right() + 120), qRound(heldY));
  // Later, a sideways pan from a point away from every line.
  const QPoint panFrom(chart.width() / 2, qRound(hitAreaOf(chart).yOf(range.low + 0.32 * span)));

  // Down from the line, beside the chips: the row passes the press to the chart.
  PointerHand hand(&chart);
  QCOMPARE(hand.press(at), static_cast<QWidget*>(chips));
  for (int i = 1; i <= 20; ++i) hand.move(at + QPoint(i, 6 * i));
  QVERIFY(chart.draggedLevel());
  const double dropped = chart.draggedLevel()->price;
  QVERIFY(dropped < held);
  if (releaseLost) {
    QWidget elsewhere;
    elsewhere.resize(200, 200);
    elsewhere.show();
    QTest::mouseRelease(&elsewhere, Qt::LeftButton, {}, QPoint(100, 100));
    QVERIFY(!dialogOver(&chart));
  } else {
    // The release reaches the chart that took the drag: it asks.
    hand.release(at + QPoint(20, 120));
    ConfirmDialog* dialog = dialogOver(&chart);
    QVERIFY(dialog);
    QVERIFY(!chart.draggedLevel());
    QVERIFY(labelTexts(dialog).contains(QString("EURUSD %1\n%2").arg(position.side).arg(dropped, 0, 'f', 5)));
    dialog->cancelButton()->click();
    QTRY_VERIFY(!dialogOver(&chart));
    QVERIFY(drawnAtHeld());
  }

  // The next press takes no level along: a drag whose release never came ends
  // there, its line back at the held price, and the pan moves the chart alone.
  QCOMPARE(hand.press(panFrom), static_cast<QWidget*>(&chart));
  QVERIFY(drawnAtHeld());
  for (int i = 1; i <= 20; ++i) {
    hand.move(panFrom - QPoint(15 * i, 0));
    QVERIFY(!chart.draggedLevel());
  }
  hand.release(panFrom - QPoint(300, 0));
  QVERIFY(!dialogOver(&chart));
  QVERIFY(chart.series().rightOffset() > 0);
  QVERIFY(drawnAtHeld());
  QVERIFY(calls.isEmpty());
}

void ChartInteractionTest::clickOpensTheWheelAndH1Reloads() {
  ChartHarness h;
  QVERIFY(h.start());
  NativeCandlestickChartInputs in = h.inputs();
  QStringList changed;
  in.onIntervalChanged = [&](const QString& api) { changed << api; };
  auto& chart = h.open(in);
  tapChart(h, {700, 500});
  QVERIFY(chart.radialMenuOpen());
  QVERIFY(chart.wheelLayer()->isVisible());
  Mt5RadialWheel* wheel = chart.wheelLayer()->wheel();
  QCOMPARE(wheel->current().label, QString("M15"));
  QTest::mouseClick(wheel, Qt::LeftButton, {}, RadialWheelGeometry::slotCentre(4).toPoint());
  QCOMPARE(changed, QStringList({"1h"}));
  QVERIFY(!chart.radialMenuOpen());
  QVERIFY(!chart.wheelLayer()->isVisible());
  QCOMPARE(chart.currentIntervalLabel(), QString("H1"));
  h.waitLoaded();
  QCOMPARE(h.server.countTo("/api/forex/chart"), 2);
  QCOMPARE(h.server.requestsTo("/api/forex/chart")[1].query.queryItemValue("interval"), QString("1h"));
  // The page then hands the new request string back: nothing reloads again.
  in.interval = QStringLiteral("1h");
  chart.setInputs(in);
  h.paint();
  QCOMPARE(h.server.countTo("/api/forex/chart"), 2);

  // A second tap on the chart closes the wheel; a tap beside the wheel closes it too.
  tapChart(h, {700, 500});
  QVERIFY(chart.radialMenuOpen());
  tapChart(h, {700, 500});
  QVERIFY(!chart.radialMenuOpen());
  chart.toggleRadialMenu();
  QTest::mouseClick(chart.wheelLayer(), Qt::LeftButton, {}, QPoint(40, 800));
  QVERIFY(!chart.radialMenuOpen());
}

void ChartInteractionTest::wheelToolsAndTheCurrentTimeframe() {
  ChartHarness h;
  QVERIFY(h.start());
  NativeCandlestickChartInputs in = h.inputs();
  QStringList changed;
  in.onIntervalChanged = [&](const QString& api) { changed << api; };
  auto& chart = h.open(in);
  Mt5RadialWheel* wheel = chart.wheelLayer()->wheel();
  // The current timeframe only closes the wheel.
  chart.toggleRadialMenu();
  wheel->activate(2);
  QVERIFY(!chart.radialMenuOpen());
  QVERIFY(changed.isEmpty());
  QCOMPARE(h.server.countTo("/api/forex/chart"), 1);
  // The plus turns crosshair mode on (its point at 0.42 of the area) and closes the wheel.
  chart.toggleRadialMenu();
  wheel->activate(10);
  QVERIFY(chart.crosshairMode());
  QCOMPARE(chart.crosshairPoint(), std::optional(QPointF(0.42 * 1400, 0.42 * 900)));
  QVERIFY(!chart.radialMenuOpen());
  // The reset brings the newest candles back at the default spacing.
  chart.setSpacing(15);
  chart.series().setRightOffset(30);
  chart.toggleRadialMenu();
  wheel->activate(12);
  QCOMPARE(chart.spacing(), 6.5);
  QCOMPARE(chart.series().rightOffset(), 0.0);
  QVERIFY(!chart.radialMenuOpen());
  // The tune slot opens the picker like the functions slot.
  for (const int slot : {9, 11}) {
    chart.toggleRadialMenu();
    wheel->activate(slot);
    QVERIFY(!chart.radialMenuOpen());
    auto* sheet = chart.findChild<ChartIndicatorPickerSheet*>();
    QVERIFY(sheet);
    BottomSheet::containing(sheet)->dismiss();
    QTRY_VERIFY(!chart.findChild<ChartIndicatorPickerSheet*>());
  }
  QVERIFY(chart.activeIndicatorIds().isEmpty());
  QVERIFY(!h.preferences.containsKey(ChartIndicatorCatalog::kActiveIndicatorsKey) ||
          h.preferences.getStringList(ChartIndicatorCatalog::kActiveIndicatorsKey) == QStringList());
}

void ChartInteractionTest::pickerAddsAStudy() {
  ChartHarness h;
  QVERIFY(h.start());
  auto& chart = h.open(h.inputs());
  QCOMPARE(chart.activeSubpaneCount(), 0);
  ChartIndicatorChipRow* chips = chart.chipRow();
  QTest::mouseClick(chips, Qt::LeftButton, {}, chips->chipRects()[0].center().toPoint());
  auto* sheet = chart.findChild<ChartIndicatorPickerSheet*>();
  QVERIFY(sheet);
  sheet->list()->showRow("rsi-14");
  const auto row = sheet->list()->rowRect("rsi-14");
  QVERIFY(row);
  QTest::mouseClick(sheet->list(), Qt::LeftButton, {}, row->center().toPoint());
  sheet->doneButton()->click();
  QTRY_COMPARE(chart.activeIndicatorIds(), QStringList({"rsi-14"}));
  h.paint();
  QCOMPARE(int(chart.lastInput().subpanes.size()), 1);
  QCOMPARE(chart.lastInput().subpanes[0].spec->id, QString("rsi-14"));
  QCOMPARE(h.preferences.getStringList(ChartIndicatorCatalog::kActiveIndicatorsKey), QStringList({"rsi-14"}));
  QCOMPARE(chips->chipIds(), QStringList({"rsi-14"}));
}

void ChartInteractionTest::pickerOrderDecidesTheSubpanesShown() {
  ChartHarness h;
  QVERIFY(h.start({"rsi-14", "macd", "stoch"}));
  auto& chart = h.open(h.inputs());
  const auto shownSubpanes = [&] {
    h.paint();
    QStringList ids;
    for (const ChartStudyView& view : chart.lastInput().subpanes) ids << view.spec->id;
    return ids;
  };
  QCOMPARE(shownSubpanes(), QStringList({"rsi-14", "macd", "stoch"}));
  auto picker = chart.openIndicatorPicker();
  auto* sheet = chart.findChild<ChartIndicatorPickerSheet*>();
  QVERIFY(sheet);
  // Off and on again: RSI moves to the end, and so does its pane.
  sheet->toggle("rsi-14");
  sheet->toggle("rsi-14");
  sheet->doneButton()->click();
  test::await(std::move(picker));
  QCOMPARE(chart.activeIndicatorIds(), QStringList({"macd", "stoch", "rsi-14"}));
  QCOMPARE(shownSubpanes(), QStringList({"macd", "stoch", "rsi-14"}));
  QCOMPARE(h.preferences.getStringList(ChartIndicatorCatalog::kActiveIndicatorsKey),
           QStringList({"macd", "stoch", "rsi-14"}));
  QCOMPARE(chart.chipRow()->chipIds(), chart.activeIndicatorIds());
}

namespace {

// The ids of the lower studies the chart drew in its last frame.
QStringList drawnSubpanes(ChartHarness& h) {
  h.paint();
  QStringList ids;
  for (const ChartStudyView& view : h.chart->lastInput().subpanes) ids << view.spec->id;
  return ids;
}

// The active ids that are lower studies, in order.
QStringList activeSubpanes(const NativeCandlestickChart& chart) {
  QStringList ids;
  for (const QString& id : chart.activeIndicatorIds()) {
    const ChartIndicatorSpec* spec = ChartIndicatorCatalog::byId(id);
    if (spec && spec->pane == ChartIndicatorPane::subpane) ids << id;
  }
  return ids;
}

void tapPickerRow(ChartIndicatorPickerSheet& sheet, const QString& id) {
  sheet.list()->showRow(id);
  const auto row = sheet.list()->rowRect(id);
  QVERIFY(row);
  QTest::mouseClick(sheet.list(), Qt::LeftButton, {}, row->center().toPoint());
}

}  // namespace

// Three lower panes are full: a fourth lower study is not added, and the sheet
// says why and what to do; an overlay still goes on.
void ChartInteractionTest::fourthLowerStudyIsRefusedInWords() {
  ChartHarness h;
  QVERIFY(h.start({"rsi-14", "macd", "stoch"}));
  auto& chart = h.open(h.inputs());
  ChartIndicatorChipRow* chips = chart.chipRow();
  QTest::mouseClick(chips, Qt::LeftButton, {}, chips->chipRects()[0].center().toPoint());
  auto* sheet = chart.findChild<ChartIndicatorPickerSheet*>();
  QVERIFY(sheet);
  tapPickerRow(*sheet, "cci-20");
  QCOMPARE(sheet->model().selected(), QStringList({"rsi-14", "macd", "stoch"}));
  auto* notice = sheet->findChild<QLabel*>(QStringLiteral("subpaneLimitNotice"));
  QVERIFY(notice);
  QVERIFY(notice->isVisible());
  QCOMPARE(notice->text(), QStringLiteral("Only 3 lower-pane studies fit under the chart. "
                                          "Remove RSI 14, MACD or Stoch to add CCI 20."));
  QCOMPARE(notice->textFormat(), Qt::PlainText);
  // An overlay goes on, and the notice goes.
  tapPickerRow(*sheet, "ema-20");
  QCOMPARE(sheet->model().selected(), QStringList({"rsi-14", "macd", "stoch", "ema-20"}));
  QVERIFY(!notice->isVisible());
  // With a pane freed, the same study goes on.
  sheet->toggle("macd");
  tapPickerRow(*sheet, "cci-20");
  QCOMPARE(sheet->model().selected(), QStringList({"rsi-14", "stoch", "ema-20", "cci-20"}));
  QVERIFY(!notice->isVisible());
  sheet->doneButton()->click();
  QTRY_COMPARE(chart.activeIndicatorIds(), QStringList({"rsi-14", "stoch", "ema-20", "cci-20"}));
  QCOMPARE(drawnSubpanes(h), activeSubpanes(chart));
}

// A set saved by an older run with four lower studies: the chart keeps the three
// it draws, so every chip it shows is a study on screen.
void ChartInteractionTest::savedFourthLowerStudyIsNotKept() {
  ChartHarness h;
  QVERIFY(h.start({"rsi-14", "ema-20", "macd", "stoch", "cci-20"}));
  auto& chart = h.open(h.inputs());
  QCOMPARE(chart.activeIndicatorIds(), QStringList({"rsi-14", "ema-20", "macd", "stoch"}));
  QCOMPARE(chart.chipRow()->chipIds(), chart.activeIndicatorIds());
  QCOMPARE(drawnSubpanes(h), activeSubpanes(chart));
  // The next change saves what the chart shows.
  QTest::mouseClick(chart.chipRow(), Qt::LeftButton, {}, chart.chipRow()->chipRects()[2].center().toPoint());
  QCOMPARE(h.preferences.getStringList(ChartIndicatorCatalog::kActiveIndicatorsKey),
           QStringList({"rsi-14", "macd", "stoch"}));
}

void ChartInteractionTest::removingTheLastChipSavesAnEmptySet() {
  ChartHarness h;
  QVERIFY(h.start({"ema-20", "not-a-study"}));
  auto& chart = h.open(h.inputs());
  ChartIndicatorChipRow* chips = chart.chipRow();
  // The unknown id has no chip; it is skipped everywhere.
  QCOMPARE(chips->chipIds(), QStringList({"ema-20"}));
  QCOMPARE(chips->chipRects().size(), qsizetype(2));
  // A tap on the row beside the chips reaches the chart.
  tapChart(h, QPointF(chips->x() + chips->chipRects().last().right() + 60, chips->y() + 12));
  QVERIFY(chart.radialMenuOpen());
  chart.toggleRadialMenu();
  QTest::mouseClick(chips, Qt::LeftButton, {}, chips->chipRects()[1].center().toPoint());
  QVERIFY(chart.activeIndicatorIds().isEmpty());
  QVERIFY(chips->chipIds().isEmpty());
  QCOMPARE(chips->chipRects().size(), qsizetype(1));
  QCOMPARE(h.preferences.getStringList(ChartIndicatorCatalog::kActiveIndicatorsKey), QStringList());
}

void ChartInteractionTest::rightClickOnAChipRemovesNothing() {
  ChartHarness h;
  QVERIFY(h.start({"ema-20", "rsi-14"}));
  auto& chart = h.open(h.inputs());
  ChartIndicatorChipRow* chips = chart.chipRow();
  QCOMPARE(chips->chipRects().size(), qsizetype(3));
  for (int i = 0; i < 3; ++i) {
    QTest::mouseClick(chips, Qt::RightButton, {}, chips->chipRects()[i].center().toPoint());
    QCOMPARE(chart.activeIndicatorIds(), QStringList({"ema-20", "rsi-14"}));
    QVERIFY(!chart.findChild<ChartIndicatorPickerSheet*>());
  }
  QCOMPARE(chips->chipIds(), QStringList({"ema-20", "rsi-14"}));
  QCOMPARE(h.preferences.getStringList(ChartIndicatorCatalog::kActiveIndicatorsKey), QStringList({"ema-20", "rsi-14"}));
  // A left click still removes.
  QTest::mouseClick(chips, Qt::LeftButton, {}, chips->chipRects()[2].center().toPoint());
  QCOMPARE(chart.activeIndicatorIds(), QStringList({"ema-20"}));
}

void ChartInteractionTest::timeLabelsNeverOverprint() {
  ChartHarness h;
  h.historyRows = 1000;
  QVERIFY(h.start());
  auto& chart = h.open(h.inputs(), QSize(1280, 800));
  const auto count = double(chart.series().candles().size());
  const auto overprinted = [&]() -> QString {
    auto labels = chart.scene().textsOf(ChartPart::timeLabel);
    std::ranges::sort(labels, {}, [](const ChartTextItem& t) { return t.topLeft.x(); });
    for (size_t j = 1; j < labels.size(); ++j) {
      const ChartTextItem& a = labels[j - 1];
      const double gap = labels[j].topLeft.x() - (a.topLeft.x() + a.shaped->size.width());
      if (gap < 0)
        return QString("\"%1\" at x %2 and \"%3\" at x %4")
            .arg(a.shaped->text)
            .arg(a.topLeft.x())
            .arg(labels[j].shaped->text)
            .arg(labels[j].topLeft.x());
    }
    return {};
  };
  for (int i = 0; i < 8; ++i) sendWheel(&chart, {0, -120});
  QCOMPARE(chart.spacing(), 3.0);
  int checked = 0;
  // At each zoom notch up to the widest candles: from where the window stops
  // being full, a pan back over one label step, a pixel or so a move: the first
  // label crosses the axis' left end.
  for (int notch = 0; notch <= 16; ++notch) {
    const double spacing = chart.spacing();
    chart.series().setRightOffset(0);
    h.paint();
    const auto full = double(chart.lastInput().candles.size());
    chart.series().setRightOffset(count - full - 2 - 12 / spacing);
    const int px = std::max(1, int(spacing));
    const int moves = int(std::ceil((86 / spacing + 4) * spacing / px));
    const QPoint from(1100, 400);
    QTest::mousePress(&chart, Qt::LeftButton, {}, from);
    for (int i = 1; i <= moves + 2; ++i) {
      // The drag starts past the start distance.
      QTest::mouseMove(&chart, from + QPoint(i <= 2 ? -6 * i : -12 - px * (i - 2), 0));
      h.paint();
      QVERIFY(chart.scene().textsOf(ChartPart::timeLabel).size() >= 2);
      const QString overlap = overprinted();
      QVERIFY2(
          overlap.isEmpty(),
          qPrintable(QString("spacing %1, offset %2: %3").arg(spacing).arg(chart.series().rightOffset()).arg(overlap)));
      ++checked;
    }
    QTest::mouseRelease(&chart, Qt::LeftButton, {}, from);
    sendWheel(&chart, {0, 120});
  }
  QCOMPARE(chart.spacing(), 24.0);
  QVERIFY(checked > 200);

  // Where the first label used to land on the second one.
  for (int i = 0; i < 16; ++i) sendWheel(&chart, {0, -120});
  chart.series().setRightOffset(600);
  for (const bool dark : {false, true}) {
    AppThemeHost::instance().apply(dark ? AppThemes::darkTheme() : AppThemes::lightTheme());
    h.paint();
    QVERIFY(overprinted().isEmpty());
    test::saveScreen(&chart, QString("forex_chart_time_axis_zoomed_out_%1").arg(dark ? "dark" : "light"));
  }
  AppThemeHost::instance().apply(AppThemes::lightTheme());
}

void ChartInteractionTest::screens() {
  for (const bool dark : {false, true}) {
    AppThemeHost::instance().apply(dark ? AppThemes::darkTheme() : AppThemes::lightTheme());
    const QString theme = dark ? "dark" : "light";
    for (const QSize size : {QSize(700, 900), QSize(1400, 900)}) {
      const QString width = size.width() < 1000 ? "narrow" : "wide";
      const auto name = [&](const char* state) { return QString("forex_chart_%1_%2_%3").arg(state, theme, width); };
      ChartHarness h;
      QVERIFY(h.start({"ema-20", "bb-20", "rsi-14"}));
      NativeCandlestickChartInputs in = h.inputs();
      auto& chart = h.open(in, size);
      const PriceRange range = chart.lastInput().range;
      const double span = range.high - range.low;
      in.positions = {chartPosition(range.low + 0.45 * span, range.low + 0.18 * span, range.low + 0.82 * span, 24.6)};
      chart.setInputs(in);
      h.paint();
      test::saveScreen(&chart, name("chips_three_studies"));

      chart.toggleRadialMenu();
      h.paint();
      test::saveScreen(&chart, name("wheel_m15"));
      chart.toggleRadialMenu();

      chart.toggleCrosshair();
      h.paint();
      test::saveScreen(&chart, name("crosshair_mode"));
      chart.toggleCrosshair();

      const double y = hitAreaOf(chart).yOf(range.low + 0.18 * span);
      mouseDrag(&chart, {size.width() * 0.5, y}, {{size.width() * 0.5, y + 20}, {size.width() * 0.5, y + 70}});
      QVERIFY(dialogOver(&chart));
      h.paint();
      test::saveScreen(&chart, name("level_drag_confirm"));
      dialogOver(&chart)->cancelButton()->click();
      QTRY_VERIFY(!dialogOver(&chart));

      auto picker = chart.openIndicatorPicker();
      auto* sheet = chart.findChild<ChartIndicatorPickerSheet*>();
      QVERIFY(sheet);
      h.paint();
      test::saveScreen(&chart, name("picker_browse"));
      sheet->tapCategory(ChartIndicatorCategory::oscillators);
      h.paint();
      test::saveScreen(&chart, name("picker_oscillators"));
      sheet->tapCategory(std::nullopt);
      sheet->tapCategory(ChartIndicatorCategory::oscillators);
      sheet->searchField()->setText(QStringLiteral("Heikin zz"));
      h.paint();
      test::saveScreen(&chart, name("picker_no_match"));
      BottomSheet::containing(sheet)->dismiss();
      test::await(std::move(picker));
    }
  }
  AppThemeHost::instance().apply(AppThemes::lightTheme());
}

void ChartInteractionTest::closedMarketAndLevelDragScreens_data() {
  test::addDesktopScreenRows();
}

void ChartInteractionTest::closedMarketAndLevelDragScreens() {
  QFETCH(QSize, window);
  QFETCH(bool, dark);
  AppThemeHost::instance().apply(dark ? AppThemes::darkTheme() : AppThemes::lightTheme());
  ChartHarness h;
  h.clock.setNow(test::utcMs("2024-03-05T10:07:00Z"));
  h.feed = test::ClosedMarketFeed{};
  QVERIFY(h.start());
  NativeCandlestickChartInputs in = h.inputs("5m");
  auto& chart = h.open(in, window);
  // Back to last Friday's close: its candles run on into Sunday night's.
  const qint64 closedAt = test::utcMs("2024-03-01T22:00:00Z");
  const qint64 openedAt = test::utcMs("2024-03-03T22:00:00Z");
  const qint64 step = chart.series().interval().durationMs;
  for (int i = 0; i < 20 && candleUnder(chart, window.width() / 2.0) > closedAt; ++i) {
    QVERIFY(slowDrag(h, {window.width() - 50, 500}, {window.width() * 3 / 4 - 50, 500}, 4));
  }
  QVERIFY(candleUnder(chart, window.width() / 2.0) < closedAt);
  QVERIFY(shownCandles(h).last >= openedAt);
  QVERIFY(shownCandles(h).first < closedAt - step);
  test::saveScreen(&chart, test::desktopScreenName("forex_chart_m5_across_the_weekend", window, dark));

  // A stop-loss dragged below the candles: its line and tag under the pointer.
  chart.series().setRightOffset(0);
  h.paint();
  const PriceRange range = chart.lastInput().range;
  const double span = range.high - range.low;
  in.positions = {chartPosition(range.low + 0.55 * span, range.low + 0.3 * span, range.low + 0.85 * span, 12.4)};
  chart.setInputs(in);
  h.paint();
  const ChartGeometry geometry(chart.lastSize(), 0);
  QPoint at(window.width() / 2, qRound(hitAreaOf(chart).yOf(range.low + 0.3 * span)));
  QTest::mousePress(&chart, Qt::LeftButton, {}, at);
  while (at.y() + 8 < geometry.mainBottom() - 30) {
    at += QPoint(0, 8);
    QTest::mouseMove(&chart, at);
    h.paint();
  }
  QVERIFY(std::abs(chart.scene().linesOf(ChartPart::stopLossLine)[0].y1() - at.y()) < 1);
  test::saveScreen(&chart, test::desktopScreenName("forex_chart_stop_loss_dragged_below_the_candles", window, dark));
  // On past the bottom of the window: the line and its tag stay at the pane's edge.
  while (at.y() < window.height() + 40) {
    at += QPoint(0, 8);
    QTest::mouseMove(&chart, at);
    h.paint();
  }
  const auto held = chart.scene().linesOf(ChartPart::stopLossLine);
  QCOMPARE(held.size(), size_t(1));
  QCOMPARE(held[0].y1(), geometry.levelLineBottom());
  QCOMPARE(priceTagIn(chart, QColor::fromRgba(ChartColors::kSell)),
           QString::number(chart.draggedLevel()->price, 'f', 5));
  test::saveScreen(&chart, test::desktopScreenName("forex_chart_stop_loss_held_at_the_pane_edge", window, dark));
  QTest::mouseRelease(&chart, Qt::LeftButton, {}, at);
  QVERIFY(dialogOver(&chart));
  dialogOver(&chart)->cancelButton()->click();
  QTRY_VERIFY(!dialogOver(&chart));
  AppThemeHost::instance().apply(AppThemes::lightTheme());
}
