/*
 * Checks the chart's layout arithmetic against numbers worked out by hand. Most cases share one
 * 800 x 526 area, whose plot ends at x 738 and y 500, so the expected values follow from those two
 * edges. Table-driven tests get their rows from the matching _data slot, and the candles helper
 * supplies series whose prices are fixed by the row. The last part covers the small records passed
 * around with the geometry and the stacking of boxes that would otherwise overlap.
 */
#include "features/forex/chart/chart_geometry_test.h"

#include <QTest>

#include "features/forex/chart/domain/chart_geometry.h"
#include "features/forex/chart/domain/chart_window.h"
#include "features/forex/chart/domain/computed_study.h"
#include "support/optional_metatypes.h"

using namespace qv;

namespace {
using OptDouble = std::optional<double>;

// `count` candles one minute apart, all between `low` and `high`.
CandleList candles(int count, double low = 1.1000, double high = 1.1050) {
  CandleList out;
  for (int i = 0; i < count; ++i) {
    const double mid = (low + high) / 2;
    // Only the time differs between candles, so comparing two lists shows a window shifted by even
    // one candle.
    out.append({qint64(i) * 60'000, mid, high, low, mid, 0});
  }
  return out;
}
}  // namespace

void ChartGeometryTest::mainBottom_data() {
  QTest::addColumn<int>("subpanes");
  QTest::addColumn<double>("share");  // of the plot bottom
  QTest::newRow("none") << 0 << 1.0;
  QTest::newRow("one") << 1 << 0.81;
  QTest::newRow("two") << 2 << 0.62;
  QTest::newRow("three") << 3 << 0.52;
  QTest::newRow("more stays at three") << 4 << 0.52;
}

void ChartGeometryTest::mainBottom() {
  QFETCH(int, subpanes);
  QFETCH(double, share);
  const ChartGeometry g(QSizeF(800, 526), subpanes);
  QCOMPARE(g.plotRight(), 738.0);
  QCOMPARE(g.plotBottom(), 500.0);
  // With one sub-pane the main area ends at 0.81 x 500 = 405.
  QVERIFY(qFuzzyCompare(g.mainBottom(), share * 500));
}

void ChartGeometryTest::priceAndY() {
  const ChartGeometry g(QSizeF(800, 526), 0);
  const PriceRange range{1.0, 2.0};
  // The high of the range sits at the top inset, y 16, and the low at the main bottom, y 500,
  // which leaves 484 px for the whole range.
  QCOMPARE(g.priceToY(2.0, range), 16.0);
  QCOMPARE(g.priceToY(1.0, range), 500.0);
  QVERIFY(g.priceToY(2.5, range) < 16);  // not clamped when drawing
  QVERIFY(g.priceToY(0.5, range) > 500);
  QCOMPARE(g.yToPrice(0, range), 2.0);    // above the top inset
  QCOMPARE(g.yToPrice(600, range), 1.0);  // below the main bottom
  // (258 - 16) / 484 = 0.5, so this is the middle of the range.
  QCOMPARE(g.yToPrice(258, range), 1.5);
  // A flat range does not divide by zero.
  QCOMPARE(g.priceToY(1.0, PriceRange{1.0, 1.0}), 16.0);
}

void ChartGeometryTest::newestCentre() {
  const ChartGeometry g(QSizeF(800, 526), 0);
  // 42.25 is 6.5 spacings of 6.5 px: six empty slots right of the newest candle plus half a slot
  // to its centre.
  QCOMPARE(g.itemX(99, 100, 6.5), g.plotRight() - 42.25);
  QCOMPARE(g.itemX(0, 100, 6.5), g.xOrigin(100, 6.5) + 3.25);
}

void ChartGeometryTest::visibleSlice_data() {
  QTest::addColumn<int>("count");
  QTest::addColumn<double>("width");
  QTest::addColumn<double>("spacing");
  QTest::addColumn<double>("offset");
  QTest::addColumn<int>("start");
  QTest::addColumn<int>("end");
  // The 738 px plot holds 738 / 6.5 = 113.5 candles, counted as 114, so the slice starts at 200 -
  // 114 = 86.
  QTest::newRow("width 800 shows 114") << 200 << 800.0 << 6.5 << 0.0 << 86 << 200;
  // The 62 px right of the plot would leave nothing of a width of 50, yet some candles must still
  // show.
  QTest::newRow("width 50 shows 7") << 200 << 50.0 << 6.5 << 0.0 << 193 << 200;
  QTest::newRow("spacing 24 at width 80 shows 2") << 200 << 80.0 << 24.0 << 0.0 << 198 << 200;
  QTest::newRow("offset 10.7 ends at 90") << 100 << 800.0 << 6.5 << 10.7 << 0 << 90;
  // Only the whole part of the offset moves the end: 300 - 10 = 290, and 290 - 114 = 176.
  QTest::newRow("offset 10.7 wide series") << 300 << 800.0 << 6.5 << 10.7 << 176 << 290;
  QTest::newRow("offset beyond the series keeps one") << 100 << 800.0 << 6.5 << 250.0 << 0 << 1;
  QTest::newRow("empty") << 0 << 800.0 << 6.5 << 0.0 << 0 << 0;
}

void ChartGeometryTest::visibleSlice() {
  QFETCH(int, count);
  QFETCH(double, width);
  QFETCH(double, spacing);
  QFETCH(double, offset);
  QFETCH(int, start);
  QFETCH(int, end);
  const CandleList all = candles(count);
  const VisibleSlice slice = ChartWindow{spacing, offset, 5, std::nullopt}.visibleSlice(all, width);
  QCOMPARE(slice.start, qsizetype(start));
  QCOMPARE(slice.end, qsizetype(end));
  QCOMPARE(slice.candles, all.mid(start, end - start));
}

void ChartGeometryTest::visiblePriceRange_data() {
  QTest::addColumn<double>("low");
  QTest::addColumn<double>("high");
  QTest::addColumn<int>("count");
  QTest::addColumn<OptDouble>("dragged");
  QTest::addColumn<double>("expectedLow");
  QTest::addColumn<double>("expectedHigh");
  const OptDouble none;
  // The span is 0.0050, so 0.0005 is added on each side.
  QTest::newRow("10% padding") << 1.1000 << 1.1050 << 50 << none << 1.09950 << 1.10550;
  QTest::newRow("flat candle 8 pips") << 1.1 << 1.1 << 1 << none << 1.09992 << 1.10008;
  QTest::newRow("no candles") << 0.0 << 0.0 << 0 << none << 0.0 << 1.0;
  // Last close 1.1025; 2.5 x span = 0.0125.
  QTest::newRow("near dragged level widens") << 1.1000 << 1.1050 << 50 << OptDouble(1.1140) << 1.0986 << 1.1154;
  // 1.1160 lies 0.0135 from the last close, beyond the 0.0125 limit, so the range equals the one
  // without a drag.
  QTest::newRow("far dragged level ignored") << 1.1000 << 1.1050 << 50 << OptDouble(1.1160) << 1.09950 << 1.10550;
  // 1.0950 is 0.0075 from the last close, within the limit. The span grows to 0.0100 first and is
  // padded afterwards, by 0.0010 a side.
  QTest::newRow("dragged below widens") << 1.1000 << 1.1050 << 50 << OptDouble(1.0950) << 1.0940 << 1.1060;
}

void ChartGeometryTest::visiblePriceRange() {
  QFETCH(double, low);
  QFETCH(double, high);
  QFETCH(int, count);
  QFETCH(OptDouble, dragged);
  QFETCH(double, expectedLow);
  QFETCH(double, expectedHigh);
  const ChartWindow window{6.5, 0, 5, dragged};
  const PriceRange range = window.visiblePriceRange(candles(count, low, high), QSizeF(800, 526));
  // The tolerance is absolute because one row expects a low of 0.0, where a relative one has
  // nothing to scale by.
  QVERIFY2(qAbs(range.low - expectedLow) < 1e-9, qPrintable(QString::number(range.low, 'f', 8)));
  QVERIFY2(qAbs(range.high - expectedHigh) < 1e-9, qPrintable(QString::number(range.high, 'f', 8)));
}

void ChartGeometryTest::draggedLevelRecord() {
  struct Position {
    QString id;
  };
  const DraggedLevel<Position> level{{"p1"}, LevelKind::takeProfit, 1.1};
  // Only the price may change; position and kind must carry over.
  const auto moved = level.copyWith(1.2);
  QCOMPARE(moved.position.id, QString("p1"));
  QCOMPARE(moved.kind, LevelKind::takeProfit);
  QCOMPARE(moved.price, 1.2);
}

void ChartGeometryTest::computedStudyRecord() {
  ChartIndicatorSpec spec;
  spec.id = "sma_20";
  spec.pane = ChartIndicatorPane::overlay;
  ChartIndicatorPlot plot;
  plot.label = "SMA 20";
  plot.values = ChartPlotValues::owning({ChartPlotValues::kMissing, 1.1, 1.2, 1.3});
  // The study keeps only the visible window of each plot, without copying values.
  plot.values = plot.values.mid(1, 2);
  const ComputedStudy study{spec, {plot}};
  QCOMPARE(study.spec.id, QString("sma_20"));
  QCOMPARE(study.plots.size(), 1);
  QCOMPARE(study.plots[0].values.size(), 2);
  QCOMPARE(study.plots[0].values[0], 1.1);
  // The stroke width was never set above, so this pins the default.
  QCOMPARE(study.plots[0].strokeWidth, 1.35);
  QVERIFY(!study.spec.fixedMin && !study.spec.fixedMax && study.spec.levels.isEmpty());
}

void ChartGeometryTest::stackApart_data() {
  QTest::addColumn<std::vector<double>>("wished");
  QTest::addColumn<std::vector<double>>("tops");
  // Boxes 10 high, 2 apart, inside [0, 100].
  QTest::newRow("apart already") << std::vector<double>{10, 40} << std::vector<double>{10, 40};
  QTest::newRow("one over another") << std::vector<double>{20, 20, 20} << std::vector<double>{20, 32, 44};
  // Boxes are placed by wished top but returned in input order: 25 stays, and 30 moves to 25 + 10
  // + 2 = 37.
  QTest::newRow("order given is kept") << std::vector<double>{30, 25} << std::vector<double>{37, 25};
  QTest::newRow("above the top") << std::vector<double>{-5, 0} << std::vector<double>{0, 12};
  // The last top can be at most 100 - 10 = 90; the others step up from there by 12.
  QTest::newRow("pushed up from the bottom") << std::vector<double>{88, 90, 95} << std::vector<double>{66, 78, 90};
  // Nine boxes need 9 x 10 + 8 x 2 = 106 px. Stepping up from 90 would put the first at -6, so it
  // is held at 0 and overlaps the second, at 6.
  QTest::newRow("no room: pinned to the top")
      << std::vector<double>{0, 0, 0, 0, 0, 0, 0, 0, 0} << std::vector<double>{0, 6, 18, 30, 42, 54, 66, 78, 90};
}

void ChartGeometryTest::stackApart() {
  QFETCH(std::vector<double>, wished);
  QFETCH(std::vector<double>, tops);
  const std::vector<double> heights(wished.size(), 10.0);
  QCOMPARE(ChartGeometry::stackApart(wished, heights, 2, 0, 100), tops);
}
