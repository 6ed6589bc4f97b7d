/*
 * Checks the indicator records on their own, without a chart widget. The first two tests leave
 * fields out of designated initialisers and read the defaults back; the last compares borrowed and
 * owned plot values built from one buffer.
 */
#include "features/forex/chart/chart_indicator_records_test.h"

#include <QTest>

#include "features/forex/chart/domain/indicators/chart_indicator_definition.h"

using namespace qv;

void ChartIndicatorRecordsTest::plotWithoutStrokeWidthHasDefault() {
  ChartIndicatorPlot plot{.label = QStringLiteral("SMA 5"),
                          .values = ChartPlotValues::owning({1.0, ChartPlotValues::kMissing}),
                          .color = QColor::fromRgba(0xFF67E8F9),
                          .style = ChartPlotStyle::line};
  // The initialiser above leaves strokeWidth out, so 1.35 can only come from the member's own
  // default.
  QCOMPARE(plot.strokeWidth, 1.35);
  QCOMPARE(plot.color.rgba(), 0xFF67E8F9u);
  QCOMPARE(plot.values.size(), 2);
  QCOMPARE(plot.values.value(0), std::optional<double>(1.0));
  QVERIFY(!plot.values.value(1));
  QVERIFY(!plot.values.hasValue(1));
}

void ChartIndicatorRecordsTest::specWithoutBoundsHasNone() {
  ChartIndicatorSpec spec{.id = QStringLiteral("sma-5"),
                          .title = QStringLiteral("SMA 5 (Simple Moving Average)"),
                          .shortLabel = QStringLiteral("SMA 5"),
                          .category = ChartIndicatorCategory::movingAverages,
                          .pane = ChartIndicatorPane::overlay};
  QVERIFY(!spec.fixedMin);
  QVERIFY(!spec.fixedMax);
  QVERIFY(spec.levels.isEmpty());
}

void ChartIndicatorRecordsTest::categoryLabels() {
  QStringList labels;
  for (auto c : kChartIndicatorCategories) labels << chartIndicatorCategoryLabel(c);
  // Labels follow the order of kChartIndicatorCategories, so reordering it or rewording a label
  // fails here.
  QCOMPARE(labels, (QStringList{"Moving Averages", "Trend", "Volatility & Channels", "Oscillators & Momentum",
                                "Volume & Flow", "Levels & Structure"}));
}

void ChartIndicatorRecordsTest::plotValuesOwnAndView() {
  // The view borrows this vector's storage, so the vector must outlive it and not reallocate.
  std::vector<double> buffer{1, 2, ChartPlotValues::kMissing, 4};
  auto view = ChartPlotValues::view(buffer);
  QVERIFY(view.isView());
  QCOMPARE(view.span().data(), buffer.data());  // no copy
  auto owned = ChartPlotValues::owning(buffer);
  QVERIFY(!owned.isView());
  QVERIFY(view == owned);  // missing entries compare equal

  // Only three of the four entries remain from index 1, so the length of 10 is cut to 3: 2,
  // missing, 4.
  auto tail = owned.mid(1, 10);
  QCOMPARE(tail.size(), 3);
  QCOMPARE(tail[0], 2.0);
  QVERIFY(!tail.hasValue(1));
  owned = {};
  QCOMPARE(tail[2], 4.0);  // a slice keeps the storage alive
  QVERIFY(!(view == tail));
}
