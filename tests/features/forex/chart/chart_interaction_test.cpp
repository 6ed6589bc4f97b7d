#include "features/forex/chart/chart_interaction_test.h"

#include <QApplication>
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
#include "features/forex/chart/presentation/models/chart_hit_tests.h"
#include "features/forex/chart/presentation/models/radial_wheel_geometry.h"
#include "features/forex/chart/presentation/widgets/chart_indicator_chips.h"
#include "features/forex/chart/presentation/widgets/chart_indicator_picker_sheet.h"
#include "features/forex/chart/presentation/widgets/mt5_radial_wheel.h"

using namespace qv;
using test::ChartHarness;
using test::chartPosition;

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

}  // namespace

void ChartInteractionTest::dragKeepsTheCandlesInViewAndLoadsOnePage() {
  ChartHarness h;
  h.historyRows = 500;
  QVERIFY(h.start());
  auto& chart = h.open(h.inputs());
  QCOMPARE(chart.series().candles().size(), qsizetype(500));
  const qint64 step = chart.series().interval().durationMs;
  // Leftwards 65 px (10 candles) a move until the window ends within 45 candles
  // of the oldest one and an older page is asked for.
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
  QCOMPARE(before.first, chart.series().candles().first().time);  // the window reached the oldest candle
  const ShownCandles asked = shownCandles(h);
  QCOMPARE(asked.last, before.last - 10 * step);
  QTRY_VERIFY_WITH_TIMEOUT(!chart.series().isLoadingOlder(), 5000);
  QCOMPARE(h.server.countTo("/api/forex/chart"), 2);
  const qsizetype added = chart.series().candles().size() - 500;
  QVERIFY(added > 0);

  // The page went in front: the same candles end the window, older ones fill it
  // on the left.
  const ShownCandles arrived = shownCandles(h);
  QCOMPARE(arrived.last, asked.last);
  QVERIFY(arrived.first < asked.first);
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
