#include "features/forex/chart/chart_gestures_test.h"

#include <QTest>

#include "features/forex/chart/presentation/models/chart_gestures.h"

using namespace qv;

namespace {

constexpr qint64 kDoubleTapMs = 400;

// The chart's side of the gestures: an 800 × 600 area without sub-panes over
// the prices 1 to 2, so y = 16 + (2 − price) × 558; a dragged level widens the
// range from 0.5 to 2.5.
struct FakeChartHost : ChartGestureHost {
  QSizeF size{800, 600};
  PriceRange range{1.0, 2.0};
  PriceRange reach{0.5, 2.5};
  QList<ForexPosition> list;
  int digitsValue = 5;
  qsizetype count = 100;
  double offset = 0;
  int olderLoads = 0;
  int rebuilds = 0;
  int picks = 0;
  QList<ForexPosition> closed;
  QList<DraggedLevel<ForexPosition>> asked;

  QSizeF lastSize() const override { return size; }
  PriceRange priceRangeFor(QSizeF) const override { return range; }
  PriceRange levelReachFor(QSizeF) const override { return reach; }
  int subpaneCount() const override { return 0; }
  std::span<const ForexPosition> positions() const override { return {list.constData(), size_t(list.size())}; }
  int digits() const override { return digitsValue; }
  qsizetype candleCount() const override { return count; }
  double rightOffset() const override { return offset; }
  void setRightOffset(double o) override { offset = o; }
  void loadOlder() override { ++olderLoads; }
  void pickSymbol() override { ++picks; }
  void closePosition(const ForexPosition& p) override { closed.append(p); }
  void confirmLevel(const DraggedLevel<ForexPosition>& level, std::optional<PriceRange>) override {
    asked.append(level);
  }
  void viewChanged() override { ++rebuilds; }
};

double yOf(double price) {
  return 16 + (2 - price) * 558;
}

ForexPosition position(QString id, double entry, std::optional<double> sl, std::optional<double> tp) {
  ForexPosition p;
  p.id = std::move(id);
  p.symbol = QStringLiteral("USDJPY");
  p.side = QStringLiteral("BUY");
  p.lots = 0.1;
  p.entryPrice = entry;
  p.stopLossPrice = sl;
  p.takeProfitPrice = tp;
  return p;
}

struct GestureRig {
  FakeChartHost host;
  ManualClock clock;
  ChartGestures gestures{host, clock, kDoubleTapMs};

  void drag(QPointF from, QPointF to, int steps = 4) {
    gestures.scaleStart(from, 1);
    for (int i = 1; i <= steps; ++i) gestures.scaleUpdate(from + (to - from) * i / steps, 1, 1);
  }
};

}  // namespace

void ChartGesturesTest::panStaysInsideTheSeries_data() {
  QTest::addColumn<qsizetype>("count");
  QTest::addColumn<double>("startOffset");
  QTest::addColumn<double>("dx");
  QTest::addColumn<double>("offset");
  QTest::addColumn<int>("olderLoads");
  // Dragging left (dx < 0) reveals older candles. The 800 px area holds 114
  // candles: the older page is asked once fewer than 57 lie left of the window.
  QTest::newRow("100 candles, far left stops at 96") << qsizetype(100) << 0.0 << -5000.0 << 96.0 << 1;
  QTest::newRow("500 candles, far right stops at 0") << qsizetype(500) << 10.0 << 5000.0 << 0.0 << 0;
  QTest::newRow("one spacing is one candle") << qsizetype(500) << 10.0 << -6.5 << 11.0 << 0;
  QTest::newRow("3 candles stay at 0, blank beside them") << qsizetype(3) << 0.0 << -500.0 << 0.0 << 1;
  QTest::newRow("500 candles, 57 left of the window") << qsizetype(500) << 320.0 << -58.5 << 329.0 << 0;
  QTest::newRow("500 candles, 56 left of the window") << qsizetype(500) << 320.0 << -65.0 << 330.0 << 1;
  QTest::newRow("empty series") << qsizetype(0) << 0.0 << -100.0 << 0.0 << 0;
}

void ChartGesturesTest::panStaysInsideTheSeries() {
  QFETCH(qsizetype, count);
  QFETCH(double, startOffset);
  QFETCH(double, dx);
  QFETCH(double, offset);
  QFETCH(int, olderLoads);
  GestureRig rig;
  rig.host.count = count;
  rig.host.offset = startOffset;
  rig.gestures.scaleStart({400, 300}, 1);
  rig.gestures.scaleUpdate({400 + dx, 330}, 1, 1);  // vertical movement is ignored
  QCOMPARE(rig.host.offset, offset);
  QCOMPARE(rig.host.olderLoads, olderLoads);
  QVERIFY(rig.host.rebuilds >= 1);
  rig.gestures.scaleEnd();
  QVERIFY(rig.host.asked.isEmpty());
}

void ChartGesturesTest::pinchScalesFromTheStartSpacing_data() {
  QTest::addColumn<double>("scale");
  QTest::addColumn<double>("spacing");
  QTest::newRow("5 stops at 24") << 5.0 << 24.0;
  QTest::newRow("0.2 stops at 3") << 0.2 << 3.0;
  QTest::newRow("2 doubles") << 2.0 << 13.0;
}

void ChartGesturesTest::pinchScalesFromTheStartSpacing() {
  QFETCH(double, scale);
  QFETCH(double, spacing);
  GestureRig rig;
  rig.host.count = 1000;
  rig.host.offset = 12.5;
  rig.gestures.scaleStart({400, 300}, 2);
  // The offset moved under the pinch (a merge, a pan step) goes back to its start value.
  rig.host.offset = 20;
  rig.gestures.scaleUpdate({300, 300}, 1.3, 2);
  rig.gestures.scaleUpdate({200, 300}, scale, 2);
  QCOMPARE(rig.gestures.state().spacing, spacing);
  QCOMPARE(rig.host.offset, 12.5);
  QCOMPARE(rig.host.olderLoads, 0);  // far from the oldest candle
  // Zoomed out until blank would show left of 200 candles: the older page is asked.
  rig.host.count = 200;
  rig.gestures.scaleUpdate({200, 300}, 0.2, 2);
  QCOMPARE(rig.host.olderLoads, 1);
}

void ChartGesturesTest::levelDragFollowsThePointer_data() {
  QTest::addColumn<double>("startY");
  QTest::addColumn<double>("endY");
  QTest::addColumn<int>("kind");
  QTest::addColumn<double>("price");
  QTest::addColumn<double>("crosshairY");
  // The position: entry 1.5, stop-loss 1.2, take-profit 1.8. Trade lines are
  // drawn from y 26 to 562; past them the crosshair stays with the line.
  QTest::newRow("stop-loss to the middle") << yOf(1.2) << yOf(1.5) << int(LevelKind::stopLoss) << 1.5 << yOf(1.5);
  QTest::newRow("grabbed 17.5 px off") << yOf(1.2) + 17.5 << yOf(1.4) << int(LevelKind::stopLoss) << 1.4 << yOf(1.4);
  QTest::newRow("take-profit above the top inset goes on at the same scale")
      << yOf(1.8) << 2.0 << int(LevelKind::takeProfit) << 2.02509 << 26.0;
  QTest::newRow("just below the main bottom")
      << yOf(1.8) - 10 << 580.0 << int(LevelKind::takeProfit) << 0.98925 << 562.0;
  QTest::newRow("far below stops where the range stops widening")
      << yOf(1.8) - 10 << 900.0 << int(LevelKind::takeProfit) << 0.5 << 562.0;
}

void ChartGesturesTest::levelDragFollowsThePointer() {
  QFETCH(double, startY);
  QFETCH(double, endY);
  QFETCH(int, kind);
  QFETCH(double, price);
  QFETCH(double, crosshairY);
  GestureRig rig;
  rig.host.list = {position("p1", 1.5, 1.2, 1.8)};
  rig.drag({300, startY}, {420, endY});
  const auto& level = rig.gestures.state().draggedLevel;
  QVERIFY(level);
  QCOMPARE(int(level->kind), kind);
  QCOMPARE(level->price, price);
  QCOMPARE(level->position.id, QString("p1"));
  // The crosshair point follows the drag; the offset does not move.
  QCOMPARE(rig.gestures.state().crosshairPoint, std::optional<QPointF>(QPointF(420, crosshairY)));
  QCOMPARE(rig.host.offset, 0.0);
}

void ChartGesturesTest::levelDragEndsInAQuestion() {
  GestureRig rig;
  rig.host.digitsValue = 3;
  rig.host.range = {150.0, 152.0};
  // y = 16 + (152 − price) / 2 × 558; the first matching level wins: p1 has no
  // stop-loss, p2's lies under the press.
  rig.host.list = {position("p1", 151.0, std::nullopt, 151.9), position("p2", 151.0, 150.5, std::nullopt)};
  const auto y = [](double price) { return 16 + (152 - price) / 2 * 558; };
  rig.drag({200, y(150.5)}, {200, y(151.23456)});
  QCOMPARE(rig.gestures.state().draggedLevel->price, 151.235);
  rig.gestures.scaleEnd();
  QVERIFY(!rig.gestures.state().draggedLevel);
  QCOMPARE(rig.host.asked.size(), 1);
  QCOMPARE(rig.host.asked[0].position.id, QString("p2"));
  QCOMPARE(int(rig.host.asked[0].kind), int(LevelKind::stopLoss));
  QCOMPARE(rig.host.asked[0].price, 151.235);

  // A drag that starts off every level pans and asks nothing.
  rig.host.count = 300;
  rig.drag({200, y(151.6)}, {100, y(151.6)});
  rig.gestures.scaleEnd();
  QCOMPARE(rig.host.asked.size(), 1);
  QVERIFY(rig.host.offset > 0);
}

void ChartGesturesTest::aNewGestureNeverContinuesAnUnendedDrag() {
  GestureRig rig;
  rig.host.count = 300;
  rig.host.list = {position("p1", 1.5, 1.2, 1.8)};
  // A stop-loss drag whose end never comes, then a sideways drag off every level.
  rig.drag({300, yOf(1.2)}, {300, yOf(1.4)});
  QVERIFY(rig.gestures.state().draggedLevel);
  const int rebuilds = rig.host.rebuilds;
  rig.gestures.scaleStart({400, yOf(1.65)}, 1);
  // The old drag is gone at once, its line back at the stored price.
  QVERIFY(!rig.gestures.state().draggedLevel);
  QVERIFY(!rig.gestures.state().levelRange);
  QVERIFY(!rig.gestures.state().crosshairPoint);
  QCOMPARE(rig.host.rebuilds, rebuilds + 1);
  for (int i = 1; i <= 4; ++i) rig.gestures.scaleUpdate({400.0 - 75 * i, yOf(1.65)}, 1, 1);
  QVERIFY(!rig.gestures.state().draggedLevel);
  QVERIFY(rig.host.offset > 0);  // it panned
  rig.gestures.scaleEnd();
  QVERIFY(rig.host.asked.isEmpty());

  // Cancelled (its release went elsewhere): the take-profit goes back, unasked.
  rig.drag({300, yOf(1.8)}, {300, yOf(1.7)});
  QVERIFY(rig.gestures.state().draggedLevel);
  const int before = rig.host.rebuilds;
  rig.gestures.cancelScale();
  QVERIFY(!rig.gestures.isScaling());
  QVERIFY(!rig.gestures.state().draggedLevel);
  QVERIFY(!rig.gestures.state().levelRange);
  QVERIFY(!rig.gestures.state().crosshairPoint);
  QCOMPARE(rig.host.rebuilds, before + 1);
  rig.gestures.scaleEnd();
  QVERIFY(rig.host.asked.isEmpty());
}

void ChartGesturesTest::snapPriceRoundsHalvesAwayFromZero_data() {
  QTest::addColumn<int>("digits");
  QTest::addColumn<double>("price");
  QTest::addColumn<double>("snapped");
  QTest::newRow("3 digits") << 3 << 151.23456 << 151.235;
  QTest::newRow("half up") << 0 << 2.5 << 3.0;
  QTest::newRow("negative half down") << 0 << -2.5 << -3.0;
  QTest::newRow("tenths") << 1 << 0.25 << 0.3;
  QTest::newRow("5 digits") << 5 << 1.234564 << 1.23456;
}

void ChartGesturesTest::snapPriceRoundsHalvesAwayFromZero() {
  QFETCH(int, digits);
  QFETCH(double, price);
  QFETCH(double, snapped);
  QCOMPARE(snapPrice(digits, price), snapped);
}

void ChartGesturesTest::tapsFirstMatchWins_data() {
  QTest::addColumn<QPointF>("point");
  QTest::addColumn<bool>("crosshairMode");
  QTest::addColumn<QString>("outcome");
  // The entry line lies at y 40 (its price 2 − 24 / 558).
  QTest::newRow("header over a position line") << QPointF(150, 40) << false << "pick";
  QTest::newRow("entry line right of the header") << QPointF(170, 40) << false << "close";
  QTest::newRow("entry line below the header") << QPointF(100, 56) << true << "close";
  QTest::newRow("19 px off the entry line") << QPointF(170, 59) << false << "wheel";
  QTest::newRow("elsewhere, crosshair mode") << QPointF(400, 300) << true << "crosshair";
  QTest::newRow("elsewhere") << QPointF(400, 300) << false << "wheel";
}

void ChartGesturesTest::tapsFirstMatchWins() {
  QFETCH(QPointF, point);
  QFETCH(bool, crosshairMode);
  QFETCH(QString, outcome);
  GestureRig rig;
  rig.host.list = {position("p1", 2 - 24.0 / 558, 1.2, 1.8)};
  if (crosshairMode) rig.gestures.toggleCrosshair();
  const std::optional<QPointF> pointBefore = rig.gestures.state().crosshairPoint;
  rig.gestures.tapUp(point);
  QCOMPARE(rig.host.picks, outcome == "pick" ? 1 : 0);
  QCOMPARE(rig.host.closed.size(), outcome == "close" ? 1 : 0);
  QCOMPARE(rig.gestures.state().radialMenuOpen, outcome == "wheel");
  QCOMPARE(rig.gestures.state().crosshairPoint, outcome == "crosshair" ? std::optional(point) : pointBefore);
  if (outcome == "wheel") {
    rig.gestures.tapUp(point);
    QVERIFY(!rig.gestures.state().radialMenuOpen);
  }
}

void ChartGesturesTest::nothingIsHitBeforeTheFirstBuild() {
  GestureRig rig;
  rig.host.size = QSizeF(0, 0);
  rig.host.list = {position("p1", 2 - 24.0 / 558, 2 - 24.0 / 558, std::nullopt)};
  rig.gestures.tapUp({170, 40});
  QVERIFY(rig.host.closed.isEmpty());
  QVERIFY(rig.gestures.state().radialMenuOpen);
  rig.drag({170, 40}, {170, 200});
  QVERIFY(!rig.gestures.state().draggedLevel);
  rig.gestures.toggleCrosshair();
  QVERIFY(rig.gestures.state().crosshairMode);
  QVERIFY(!rig.gestures.state().crosshairPoint);

  // An entry far above the range is held at y 26, and hit there.
  rig.host.size = QSizeF(800, 600);
  rig.host.list = {position("p1", 5.0, std::nullopt, std::nullopt)};
  rig.gestures.tapUp({400, 30});
  QCOMPARE(rig.host.closed.size(), 1);
  // A closed position has no line to hit.
  rig.host.list[0].status = QStringLiteral("CLOSED");
  rig.gestures.tapUp({400, 30});
  QCOMPARE(rig.host.closed.size(), 1);
}

void ChartGesturesTest::tapWaitsForASecondOne() {
  GestureRig rig;
  rig.gestures.tap({400, 300});
  QVERIFY(!rig.gestures.state().radialMenuOpen);
  rig.clock.advance(kDoubleTapMs - 1);
  QVERIFY(!rig.gestures.state().radialMenuOpen);
  rig.clock.advance(1);
  QVERIFY(rig.gestures.state().radialMenuOpen);

  // A second tap within the interval makes a double tap: the wheel never opens.
  rig.gestures.setRadialMenuOpen(false);
  rig.gestures.tap({400, 300});
  rig.clock.advance(kDoubleTapMs / 2);
  rig.gestures.doubleTap();
  rig.clock.advance(kDoubleTapMs * 2);
  QVERIFY(!rig.gestures.state().radialMenuOpen);
  QVERIFY(!rig.gestures.hasPendingTap());
}

void ChartGesturesTest::doubleTapResetsTheView() {
  GestureRig rig;
  rig.gestures.toggleCrosshair();
  rig.gestures.setSpacing(14);
  rig.gestures.setCrosshairPoint(QPointF(10, 10));
  rig.gestures.setRadialMenuOpen(true);
  rig.host.offset = 31.5;
  rig.gestures.doubleTap();
  QCOMPARE(rig.gestures.state().spacing, 6.5);
  QCOMPARE(rig.host.offset, 0.0);
  QVERIFY(!rig.gestures.state().crosshairPoint);
  QVERIFY(!rig.gestures.state().radialMenuOpen);
  QVERIFY(rig.gestures.state().crosshairMode);

  // The wheel's reset keeps the crosshair point.
  rig.gestures.setSpacing(14);
  rig.gestures.setCrosshairPoint(QPointF(10, 10));
  rig.host.offset = 8;
  rig.gestures.resetView();
  QCOMPARE(rig.gestures.state().spacing, 6.5);
  QCOMPARE(rig.host.offset, 0.0);
  QVERIFY(rig.gestures.state().crosshairPoint);
}

void ChartGesturesTest::crosshairTool() {
  GestureRig rig;
  rig.gestures.toggleCrosshair();
  QCOMPARE(rig.gestures.state().crosshairPoint, std::optional<QPointF>(QPointF(336, 252)));
  // In crosshair mode a one-pointer drag moves the point and does not pan.
  rig.host.offset = 5;
  rig.drag({300, 200}, {100, 250});
  QCOMPARE(rig.gestures.state().crosshairPoint, std::optional<QPointF>(QPointF(100, 250)));
  QCOMPARE(rig.host.offset, 5.0);
  rig.gestures.toggleCrosshair();
  QVERIFY(!rig.gestures.state().crosshairMode);
  QVERIFY(!rig.gestures.state().crosshairPoint);
}

void ChartGesturesTest::wheelZoomsAndPans() {
  GestureRig rig;
  rig.host.count = 1000;
  rig.gestures.wheelZoom(1);
  QVERIFY(rig.gestures.state().spacing > 6.5);
  rig.gestures.wheelZoom(-1);
  QVERIFY(qAbs(rig.gestures.state().spacing - 6.5) < 1e-9);
  rig.gestures.wheelZoom(40);
  QCOMPARE(rig.gestures.state().spacing, 24.0);
  rig.gestures.wheelZoom(-80);
  QCOMPARE(rig.gestures.state().spacing, 3.0);
  QCOMPARE(rig.host.olderLoads, 0);
  // Zoomed out near the oldest candle, the older page is asked.
  rig.host.count = 300;
  rig.gestures.wheelZoom(1);
  QCOMPARE(rig.host.olderLoads, 1);
  // Panning by wheel obeys the pan's bounds and loads older pages alike.
  rig.host.count = 60;
  rig.gestures.wheelPan(-100);
  QCOMPARE(rig.host.offset, 56.0);
  QCOMPARE(rig.host.olderLoads, 2);
  rig.gestures.wheelPan(100);
  QCOMPARE(rig.host.offset, 0.0);
}
