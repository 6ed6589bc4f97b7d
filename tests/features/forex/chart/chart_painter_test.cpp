/*
 * Lays out chart frames in memory and checks the drawing operations that come out: positions,
 * sizes, texts, colours and how lines are split. The layout tests fill a PainterFixture, call its
 * layout() and read the ChartScene back by ChartPart, while others paint scenes into images and
 * compare pixels. StudyFixture supplies indicator values, and its views borrow from it, so it has
 * to stay alive and in place until the layout is done. A call to layout() rewrites the same scene,
 * so results needed across two frames are taken out first. The expected numbers depend on kArea
 * and on the fixture's price range of 1.0990 to 1.1060.
 */
#include "features/forex/chart/chart_painter_test.h"

#include <QImage>
#include <QPainter>
#include <QTest>

#include "features/forex/chart/domain/indicators/chart_indicator_catalog.h"
#include "features/forex/chart/presentation/chart_painter.h"
#include "features/forex/chart/presentation/chart_scene.h"
#include "features/forex/chart/presentation/chart_scene_renderer.h"
#include "features/forex/chart/presentation/chart_text_cache.h"
#include "support/optional_metatypes.h"
#include "support/test_support.h"

using namespace qv;

namespace {

// The pixel numbers in the tests are worked out from this size: the price axis takes 900 - 838 =
// 62 px on the right and the time axis 600 - 574 = 26 px at the bottom. Changing it means working
// out 838 and 574 again wherever they are written out.
constexpr QSizeF kArea(900, 600);  // plot right 838, plot bottom 574

// Bars one step apart around 1.1000–1.1050.
CandleList chartBars(int count, qint64 stepMs = 900'000, qint64 first = 1'709'600'400'000) {
  CandleList bars;
  for (int i = 0; i < count; ++i) {
    // The open climbs 0.0001 a bar and starts over after 40 bars, so bar 39 opens at 1.1039 and
    // bar 40 at 1.1000 again. With closes and wicks added the prices stay between 1.0994 and
    // 1.1045, inside the fixture's range.
    const double open = 1.1000 + 0.0001 * (i % 40);
    // Every third bar falls: bar 0 goes from 1.1000 to 1.0996, while bar 1 rises from 1.1001 to
    // 1.1005. Two bars are enough to have both directions in a frame.
    const double close = open + (i % 3 == 0 ? -0.0004 : 0.0004);
    bars.append({first + i * stepMs, open, std::max(open, close) + 0.0002, std::min(open, close) - 0.0002, close, 0});
  }
  return bars;
}

// A level left at nullopt is one the position does not have, so no line or label is expected for
// it. An unset profit leaves the amount off the entry label, which is not the same as a profit of
// 0.
ForexPosition position(QString id, QString side, double entry, std::optional<double> sl = std::nullopt,
                       std::optional<double> tp = std::nullopt, std::optional<double> profit = std::nullopt) {
  ForexPosition p;
  p.id = std::move(id);
  p.symbol = QStringLiteral("EURUSD");
  p.side = std::move(side);
  p.lots = 0.5;
  p.entryPrice = entry;
  p.stopLossPrice = sl;
  p.takeProfitPrice = tp;
  p.profit = profit;
  return p;
}

// One frame laid out over a fixture; the fields are what a test changes.
struct PainterFixture {
  // At 6.5 px a bar the first of the 100 bars is centred at 838 - 42.25 - 99 × 6.5 = 152.25, so
  // the whole set fits in the plot and counts can be checked exactly.
  CandleList bars = chartBars(100);
  QList<ForexPosition> positions;
  QList<ForexOrder> orders;
  std::vector<ChartStudyView> overlays;
  std::vector<ChartStudyView> subpanes;
  std::optional<DraggedLevel<ForexPosition>> dragged;
  ChartPaintInput in;
  ChartTextCache texts;
  ChartScene scene;

  PainterFixture() {
    in.symbol = QStringLiteral("EURUSD");
    in.intervalLabel = QStringLiteral("M15");
    // Set by hand and not taken from the bars, so changing a candle between two frames does not
    // move the scale. It is 0.0070 wide, which makes 14 steps of 0.0005.
    in.range = {1.0990, 1.1060};
  }

  const ChartScene& layout(QSizeF size = kArea) {
    // The spans are made anew on each call because a test may have replaced or grown a list since
    // the last frame, and that can move its storage. A span kept from before could then point at
    // freed memory.
    in.candles = std::span<const Candle>(bars.constData(), size_t(bars.size()));
    in.positions = std::span<const ForexPosition>(positions.constData(), size_t(positions.size()));
    in.orders = std::span<const ForexOrder>(orders.constData(), size_t(orders.size()));
    in.overlays = overlays;
    in.subpanes = subpanes;
    // Points into the optional itself, so dragged has to keep its value until the layout has run.
    // Null stands for no drag.
    in.draggedLevel = dragged ? &*dragged : nullptr;
    // Opens a new frame in the text cache before any text is asked for. The cache belongs to the
    // fixture and outlives the painter made on the next line, which lets one frame reuse texts
    // shaped for an earlier one.
    texts.beginFrame();
    ChartPainter(texts, scene).layout(in, size);
    return scene;
  }

  // Keeps the order of the scene, so tests that compare whole lists or use first() and last()
  // check the drawing order as well.
  QStringList texts_(ChartPart part) const {
    QStringList out;
    for (const auto& item : scene.textsOf(part)) out << item.shaped->text;
    return out;
  }
};

// A study of one spec with plots over values the test gives.
struct StudyFixture {
  ChartIndicatorSpec spec;
  std::vector<std::vector<double>> columns;
  std::vector<ChartIndicatorPlot> plots;

  // Rebuilds plots from columns and returns a view that borrows the spec, the plots and the
  // values. Changes made to plots or columns afterwards therefore show through the view. A further
  // call turns the plots back into magenta lines, so a test that wants another style has to set it
  // after calling this.
  ChartStudyView view() {
    plots.clear();
    for (size_t i = 0; i < columns.size(); ++i) {
      ChartIndicatorPlot plot;
      plot.label = QStringLiteral("P%1").arg(i);
      plot.values = ChartPlotValues::view(columns[i]);
      plot.color = QColor(Qt::magenta);
      plot.style = ChartPlotStyle::line;
      plots.push_back(plot);
    }
    return {&spec, plots};
  }
};

// A bound left unset is worked out from the values and levels, while a given one is used as it is.
// The short label matters too: the sub-pane legend opens with it.
ChartIndicatorSpec subpaneSpec(std::optional<double> lo = std::nullopt, std::optional<double> hi = std::nullopt,
                               QList<double> levels = {}) {
  ChartIndicatorSpec spec;
  spec.id = QStringLiteral("test");
  spec.shortLabel = QStringLiteral("TEST");
  spec.pane = ChartIndicatorPane::subpane;
  spec.fixedMin = lo;
  spec.fixedMax = hi;
  spec.levels = std::move(levels);
  return spec;
}

// Marks a bar for which a study has no value. Lines break there, and it does not count towards a
// sub-pane's range.
constexpr double kMissing = ChartPlotValues::kMissing;

}  // namespace

// Both ends of the range carry a label, so 15 labels mean 14 steps of 0.0005 and 11 labels mean 10
// steps of 0.0007. The first sub-pane lowers the count; three sub-panes do not lower it further.
void ChartPainterTest::priceLabels_data() {
  QTest::addColumn<int>("subpanes");
  QTest::addColumn<int>("labels");
  QTest::newRow("no sub-pane") << 0 << 15;
  QTest::newRow("one") << 1 << 11;
  QTest::newRow("three") << 3 << 11;
}

void ChartPainterTest::priceLabels() {
  QFETCH(int, subpanes);
  QFETCH(int, labels);
  PainterFixture f;
  StudyFixture study{subpaneSpec(0, 100), {std::vector<double>(100, 50)}, {}};
  const ChartStudyView view = study.view();
  // The same view serves each sub-pane, which is enough because only the number of panes matters
  // for the price labels and separators.
  for (int i = 0; i < subpanes; ++i) f.subpanes.push_back(view);
  const ChartScene& scene = f.layout();
  const QStringList shown = f.texts_(ChartPart::priceLabel);
  QCOMPARE(shown.size(), labels);
  QCOMPARE(shown.first(), QString("1.10600"));
  QCOMPARE(shown.last(), QString("1.09900"));
  // The first label is centred on the top inset.
  const auto first = scene.textsOf(ChartPart::priceLabel).front();
  QCOMPARE(first.topLeft.x(), 838.0 + 5);
  QCOMPARE(first.topLeft.y() + first.shaped->size.height() / 2, 16.0);
  QCOMPARE(int(scene.opsOf(ChartPart::subpaneSeparator).size()), subpanes);
}

// The width is 0.64 of the spacing but at least 1.8 px: 6.5 gives 4.16 and 3.0 gives 1.92, while
// 2.5 would give 1.6 and is raised to 1.8. The two rules meet at 1.8 / 0.64 = 2.8125.
void ChartPainterTest::candleBodies_data() {
  QTest::addColumn<double>("spacing");
  QTest::addColumn<double>("width");
  QTest::newRow("default spacing") << 6.5 << 4.16;
  QTest::newRow("smallest spacing") << 3.0 << 1.92;
  QTest::newRow("floor below 2.8125") << 2.5 << 1.8;
}

void ChartPainterTest::candleBodies() {
  QFETCH(double, spacing);
  QFETCH(double, width);
  PainterFixture f;
  f.in.spacing = spacing;
  f.bars = chartBars(20);
  // With the close equal to the open the body would have no height at all, so this bar shows the
  // minimum height the painter gives it.
  f.bars[19].close = f.bars[19].open;  // a doji
  const auto bodies = f.layout().rectsOf(ChartPart::candleBody);
  QCOMPARE(int(bodies.size()), 20);
  for (const QRectF& body : bodies) QVERIFY(qFuzzyCompare(body.width(), width));
  // The doji is the rising batch's last body: 1.3 px tall, centred 6.5 spacings left of the plot right.
  const auto doji =
      std::ranges::find_if(bodies, [&](const QRectF& r) { return qFuzzyCompare(r.center().x(), 838 - 6.5 * spacing); });
  // The bar is looked up by its centre, 838 - 42.25 = 795.75 at the default spacing, so the order
  // of the bodies does not matter. Reaching the end must be ruled out before the pointer is used
  // below.
  QVERIFY(doji != bodies.end());
  QVERIFY(qFuzzyCompare(doji->height(), 1.3));
}

// Both rows start at the same instant and differ only in the bar length, four hours against one
// day. That alone has to switch the label from a time of day to a year.
void ChartPainterTest::timeLabels_data() {
  QTest::addColumn<qint64>("stepMs");
  QTest::addColumn<QString>("first");
  QTest::newRow("H4 shows the time") << qint64(14'400'000) << "05 Mar 08:00";
  QTest::newRow("D1 shows the date") << qint64(86'400'000) << "05 Mar 2024";
}

void ChartPainterTest::timeLabels() {
  QFETCH(qint64, stepMs);
  QFETCH(QString, first);
  PainterFixture f;
  f.bars = chartBars(100, stepMs, test::utcMs("2024-03-05T08:00:00Z"));
  // The interval is passed beside the bars, so it has to match the step they were built with.
  f.in.intervalMs = stepMs;
  const ChartScene& scene = f.layout();
  // With a label at every 14th bar, 100 bars are labelled at bars 0, 14, 28 and so on up to 98,
  // which makes eight. The first text is therefore the time of bar 0.
  const QStringList labels = f.texts_(ChartPart::timeLabel);
  QCOMPARE(labels.first(), first);
  // One label per ceil(86 / 6.5) = 14 bars.
  QCOMPARE(labels.size(), 8);
  QCOMPARE(int(scene.linesOf(ChartPart::timeGrid).size()) > 0, true);
  for (const auto& item : scene.textsOf(ChartPart::timeLabel)) {
    QCOMPARE(item.topLeft.y(), 574.0 + 5);
    QVERIFY(item.topLeft.x() >= 2);
    // Labels near the sides have to stay 2 px inside the plot. The 1e-9 absorbs rounding when the
    // left edge and the width are added.
    QVERIFY(item.topLeft.x() + item.shaped->size.width() <= 838 - 2 + 1e-9);
  }
}

// An entry at 1.2000 has no height in a range that ends at 1.1060. Its label still appears, so the
// position does not vanish from the chart, but the line and the price tag would mark a wrong
// height and are left out. The count of one label also shows that the stop-loss at 1.0500 gets
// none.
void ChartPainterTest::entryAboveRangeIsPinned() {
  PainterFixture f;
  f.positions = {position("p1", "buy", 1.2000, 1.0500, std::nullopt)};
  const ChartScene& scene = f.layout();
  const auto labels = scene.textsOf(ChartPart::tradeLabel);
  QCOMPARE(int(labels.size()), 1);
  QVERIFY(labels.front().shaped->text.startsWith(QStringLiteral("\u25B2 BUY")));
  const auto boxes = scene.rectsOf(ChartPart::tradeLabel);
  // Below the header line and the indicator chips, clear of both.
  QCOMPARE(boxes.front().top(), ChartGeometry::kLevelLabelTop);
  QVERIFY(boxes.front().top() > ChartGeometry::kChipRowTop + ChartGeometry::kChipRowHeight);
  QVERIFY(scene.linesOf(ChartPart::entryLine).empty());
  QVERIFY(scene.textsOf(ChartPart::priceTag).empty());
  // Its stop-loss lies below the range: not drawn at all.
  QVERIFY(scene.opsOf(ChartPart::stopLossLine).empty());
}

namespace {

ForexOrder pendingOrder(QString id, double price) {
  ForexOrder order;
  order.id = std::move(id);
  order.side = QStringLiteral("SELL");
  order.type = QStringLiteral("SELL_LIMIT");
  order.lots = 0.2;
  order.price = price;
  return order;
}

// The strict comparisons let boxes that only touch count as apart: 10 to 20 and 20 to 30 do not
// overlap, 10 to 20 and 19 to 30 do. Left and right are ignored, so two boxes side by side at one
// height count as overlapping.
bool overlapVertically(const QRectF& a, const QRectF& b) {
  return a.top() < b.bottom() && b.top() < a.bottom();
}

}  // namespace

// A level's price tag hides the axis labels it would cover; the others stay.
void ChartPainterTest::levelTagsLeaveAxisLabelsReadable() {
  PainterFixture f;
  // A frame without levels gives the full set of labels to compare with. The texts are copied into
  // a list because the next layout() overwrites the scene they come from.
  const QStringList allLabels = [&] {
    f.layout();
    return f.texts_(ChartPart::priceLabel);
  }();
  // On a grid line (1.1025 with a range of 1.0990 to 1.1060 and 14 intervals).
  f.positions = {position("p1", "buy", 1.1025, std::nullopt, 1.10475)};
  // 1.1025 lies 0.0035 below the top, exactly seven steps of 0.0005, so its tag falls on a label.
  // The take-profit at 1.10475 lies midway between the labels 1.1045 and 1.1050.
  const ChartScene& scene = f.layout();
  const auto tags = scene.rectsOf(ChartPart::priceTag);
  QCOMPARE(int(tags.size()), 2);
  const auto labels = scene.textsOf(ChartPart::priceLabel);
  QVERIFY(qsizetype(labels.size()) < allLabels.size());
  QVERIFY(!f.texts_(ChartPart::priceLabel).contains(QStringLiteral("1.10250")));
  for (const ChartTextItem& label : labels) {
    const QRectF box(label.topLeft, label.shaped->size);
    for (const QRectF& tag : tags) QVERIFY2(!overlapVertically(box, tag), qPrintable(label.shaped->text));
  }
}

// In the first row neighbours are 1/70 of the range apart, at most 558 / 70, or about 8 px, and
// 1.1020 comes twice, so equal prices must still be separated. In the pinned rows all labels want
// the same edge. In the last row the levels start within about 8 px of the top inset, where labels
// can only give way downwards.
void ChartPainterTest::levelLabelsAndTagsStackApart_data() {
  QTest::addColumn<QList<double>>("prices");
  QTest::newRow("orders a pip apart") << QList<double>{1.1020, 1.1021, 1.1022, 1.1020};
  QTest::newRow("above the range, all pinned") << QList<double>{1.2000, 1.2100, 1.2200};
  QTest::newRow("below the range, all pinned") << QList<double>{1.0000, 1.0100, 1.0200};
  QTest::newRow("near the top of the range") << QList<double>{1.1059, 1.1058, 1.1057};
}

// Labels of levels close together (or pinned to one edge after panning) never
// lie on each other, nor their price tags; labels stay below the chip row.
void ChartPainterTest::levelLabelsAndTagsStackApart() {
  QFETCH(QList<double>, prices);
  PainterFixture f;
  for (int i = 0; i < prices.size(); ++i) f.orders.append(pendingOrder(QStringLiteral("o%1").arg(i), prices[i]));
  const ChartScene& scene = f.layout();
  const auto labels = scene.rectsOf(ChartPart::tradeLabel);
  // Each order keeps its own label; none may be merged or dropped to make room.
  QCOMPARE(int(labels.size()), int(prices.size()));
  // Unlike the labels, the tags are not counted. Only those that are drawn are checked against
  // each other.
  const auto tags = scene.rectsOf(ChartPart::priceTag);
  const double mainBottom = ChartGeometry(kArea, 0).mainBottom();
  for (size_t i = 0; i < labels.size(); ++i) {
    QVERIFY(labels[i].top() >= ChartGeometry::kLevelLabelTop);
    QVERIFY(labels[i].bottom() <= mainBottom);
    for (size_t j = i + 1; j < labels.size(); ++j) QVERIFY(!overlapVertically(labels[i], labels[j]));
  }
  for (size_t i = 0; i < tags.size(); ++i) {
    for (size_t j = i + 1; j < tags.size(); ++j) QVERIFY(!overlapVertically(tags[i], tags[j]));
  }
}

// Overlay studies are clipped to the price area below the header line, so a
// value above the range never paints over the symbol and timeframe.
void ChartPainterTest::overlayAboveTheRangeStaysOffTheHeader() {
  PainterFixture f;
  f.bars = chartBars(10);
  ChartIndicatorSpec spec;
  spec.pane = ChartIndicatorPane::overlay;
  // One value per bar. The fourth, 1.1080, is the first above the range's top of 1.1060, so from
  // there on an unclipped line would climb into the header.
  StudyFixture study{spec, {{1.1010, 1.1020, 1.1040, 1.1080, 1.1200, 1.1300, 1.1400, 1.1500, 1.1600, 1.1700}}, {}};
  f.overlays.push_back(study.view());
  const ChartScene& scene = f.layout();
  std::vector<QRectF> clips;
  for (const ChartOp& op : scene.ops()) {
    if (op.kind == ChartOpKind::clip) clips.push_back(scene.rects(op).front());
  }
  // Without this check a frame that has no clip at all would skip the loop below and pass.
  QVERIFY(!clips.empty());
  double headerBottom = 0;
  // The header consists of several text items, so the lowest baseline among them is used. Top plus
  // ascent gives the baseline; the parts of letters below it are not counted.
  for (const ChartTextItem& item : scene.textsOf(ChartPart::header)) {
    headerBottom = std::max(headerBottom, item.topLeft.y() + item.shaped->ascent);
  }
  for (const QRectF& clip : clips) {
    QCOMPARE(clip.top(), ChartGeometry::kTopInset);
    QVERIFY(clip.top() >= headerBottom - 1);  // the glyphs' baseline
  }
}

// The sign comes from the amount before rounding, so -0.004 prints as -$0.00. Negative zero is not
// less than zero and gets a plus like 0.0. An unset profit drops the suffix altogether, while a
// break-even one keeps it.
void ChartPainterTest::profitSuffix_data() {
  QTest::addColumn<std::optional<double>>("profit");
  QTest::addColumn<QString>("label");
  // Money as every other screen writes it: the sign before the "$", grouped by threes.
  QTest::newRow("loss") << std::optional<double>(-1.23) << "SELL 0.50 @ 1.10200  -$1.23";
  QTest::newRow("large loss") << std::optional<double>(-1234.5) << "SELL 0.50 @ 1.10200  -$1 234.50";
  QTest::newRow("loss under a cent") << std::optional<double>(-0.004) << "SELL 0.50 @ 1.10200  -$0.00";
  QTest::newRow("profit") << std::optional<double>(1.23) << "SELL 0.50 @ 1.10200  +$1.23";
  QTest::newRow("large profit") << std::optional<double>(12345.678) << "SELL 0.50 @ 1.10200  +$12 345.68";
  QTest::newRow("break-even") << std::optional<double>(0.0) << "SELL 0.50 @ 1.10200  +$0.00";
  QTest::newRow("negative zero") << std::optional<double>(-0.0) << "SELL 0.50 @ 1.10200  +$0.00";
  QTest::newRow("unknown") << std::optional<double>() << "SELL 0.50 @ 1.10200";
}

void ChartPainterTest::profitSuffix() {
  QFETCH(std::optional<double>, profit);
  QFETCH(QString, label);
  PainterFixture f;
  // The side is written "Sell" while the label expects SELL, so the test also covers that upper
  // and lower case make no difference to the text or to the line's colour.
  f.positions = {position("p1", "Sell", 1.1020, std::nullopt, std::nullopt, profit)};
  const ChartScene& scene = f.layout();
  QCOMPARE(f.texts_(ChartPart::tradeLabel), QStringList{label});
  // Inside the range: a solid entry line in the sell colour at 90 % and its price tag.
  const auto ops = scene.opsOf(ChartPart::entryLine);
  QCOMPARE(int(ops.size()), 1);
  // QColor::rgb() reports the colour as opaque, so this compares red, green and blue only. The
  // alpha is checked on its own in the next line, with a tolerance because QColor stores it as a
  // whole number.
  QCOMPARE(ops.front()->color.rgb(), QColor::fromRgba(ChartColors::kSell).rgb());
  QVERIFY(qAbs(ops.front()->color.alphaF() - 0.9) < 0.01);
  QCOMPARE(ops.front()->width, 1.25);
  QCOMPARE(f.texts_(ChartPart::priceTag), QStringList{"1.10200"});
}

// An order needs a price to have a height on the chart. A price of 0 is treated like a missing
// one: neither a line nor a label appears, where otherwise a level far below the range might be
// pinned to the edge.
void ChartPainterTest::pendingOrderNeedsPrice_data() {
  QTest::addColumn<std::optional<double>>("price");
  QTest::addColumn<bool>("drawn");
  QTest::newRow("no price") << std::optional<double>() << false;
  QTest::newRow("price 0") << std::optional<double>(0.0) << false;
  QTest::newRow("priced") << std::optional<double>(1.1010) << true;
}

void ChartPainterTest::pendingOrderNeedsPrice() {
  QFETCH(std::optional<double>, price);
  QFETCH(bool, drawn);
  PainterFixture f;
  ForexOrder order;
  order.side = QStringLiteral("buy");
  order.type = QStringLiteral("buy_limit");
  order.lots = 1;
  order.price = price;
  f.orders = {order};
  const ChartScene& scene = f.layout();
  QCOMPARE(!scene.opsOf(ChartPart::orderLine).empty(), drawn);
  QCOMPARE(f.texts_(ChartPart::tradeLabel), drawn ? QStringList{"BUY BUY_LIMIT 1.00 @ 1.10100"} : QStringList{});
}

void ChartPainterTest::draggedStopLossMoves() {
  PainterFixture f;
  f.positions = {position("p1", "BUY", 1.1030, 1.1000, 1.1050), position("p2", "SELL", 1.1020, 1.1045, 1.1005)};
  f.layout();
  // Compared again after the next layout() has rebuilt the scene, so this has to hold lines of its
  // own and not refer to those in the scene.
  const auto before = f.scene.linesOf(ChartPart::stopLossLine);
  const QStringList tagsBefore = f.texts_(ChartPart::priceTag);

  // The dragged price is passed beside the positions, and f.positions[0] keeps its stop-loss of
  // 1.1000. The layout has to put 1.1010 in its place for this one level of this one position.
  f.dragged = DraggedLevel<ForexPosition>{f.positions[0], LevelKind::stopLoss, 1.1010};
  const ChartScene& scene = f.layout();
  const auto after = scene.linesOf(ChartPart::stopLossLine);
  QCOMPARE(after.size(), before.size());
  // Built without sub-panes to match the frame, since their number changes the height of the price
  // area. Lines follow the order of the positions, so front() below belongs to p1 and back() to
  // p2.
  const ChartGeometry geometry(kArea, 0);
  // p1's stop-loss dashes moved to the dragged price; p2's are where they were.
  QCOMPARE(after.front().y1(), geometry.priceToY(1.1010, f.in.range));
  QCOMPARE(before.front().y1(), geometry.priceToY(1.1000, f.in.range));
  QCOMPARE(after.back(), before.back());
  QVERIFY(f.texts_(ChartPart::tradeLabel).contains("SL 1.10100"));
  QVERIFY(!f.texts_(ChartPart::tradeLabel).contains("SL 1.10000"));
  QVERIFY(f.texts_(ChartPart::tradeLabel).contains("SL 1.10450"));
  QVERIFY(f.texts_(ChartPart::priceTag).contains("1.10100"));
  // The same number of tags as before means that the tag moved along with the level and did not
  // stay behind at the old price as well.
  QCOMPARE(f.texts_(ChartPart::priceTag).size(), tagsBefore.size());
  // Dragging a level the position lacks draws nothing for it.
  f.positions[0].takeProfitPrice.reset();
  // The position is copied into the drag after the reset, so both the list and the drag now lack
  // the take-profit.
  f.dragged = DraggedLevel<ForexPosition>{f.positions[0], LevelKind::takeProfit, 1.1040};
  f.layout();
  QVERIFY(!f.texts_(ChartPart::tradeLabel).contains("TP 1.10400"));
}

// The crosshair shows for y between 16 and 574 and x up to 838. At y 500 the pointer is below the
// price area but still above the time axis, so the lines stay while the tag goes: the height there
// stands for a study value and not for a price.
void ChartPainterTest::crosshair_data() {
  QTest::addColumn<QPointF>("point");
  QTest::addColumn<int>("lines");
  QTest::addColumn<bool>("tag");
  // One sub-pane: main bottom 0.81 × 574 = 464.94.
  QTest::newRow("main area") << QPointF(300, 200) << 2 << true;
  QTest::newRow("over the sub-pane") << QPointF(300, 500) << 2 << false;
  QTest::newRow("above y 16") << QPointF(300, 15) << 0 << false;
  QTest::newRow("time axis strip") << QPointF(300, 580) << 0 << false;
  QTest::newRow("price axis") << QPointF(850, 200) << 0 << false;
}

void ChartPainterTest::crosshair() {
  QFETCH(QPointF, point);
  QFETCH(int, lines);
  QFETCH(bool, tag);
  PainterFixture f;
  StudyFixture study{subpaneSpec(0, 100), {std::vector<double>(100, 50)}, {}};
  f.subpanes.push_back(study.view());
  f.in.crosshair = point;
  const ChartScene& scene = f.layout();
  QCOMPARE(int(scene.linesOf(ChartPart::crosshair).size()), lines);
  // The fixture has no positions or orders here, so a price tag in the scene can only be the
  // crosshair's.
  QCOMPARE(!scene.textsOf(ChartPart::priceTag).empty(), tag);
  if (tag) {
    // The geometry has to count the one sub-pane. With none the price area would be taller, and
    // the same y would give another price.
    const ChartGeometry geometry(kArea, 1);
    const QString expected = QString::number(geometry.yToPrice(point.y(), f.in.range), 'f', 5);
    QCOMPARE(f.texts_(ChartPart::priceTag), QStringList{expected});
  }
}

// A free side is padded by 12 % of the span. With level 0 and values up to 20 that is 2.4, giving
// -2.4 to 22.4. With the low fixed at 0 the span runs from that bound to 50, so the high becomes
// 50 + 6 = 56 and the low stays put. Equal values have no span and get 1 on either side, 4 to 6
// for 5. Without a finite value the range is -1 to 1.
void ChartPainterTest::subpaneRange_data() {
  QTest::addColumn<std::optional<double>>("fixedMin");
  QTest::addColumn<std::optional<double>>("fixedMax");
  QTest::addColumn<QList<double>>("levels");
  QTest::addColumn<QList<double>>("values");
  QTest::addColumn<double>("low");
  QTest::addColumn<double>("high");
  using O = std::optional<double>;
  QTest::newRow("fixed bounds used exactly")
      << O(0) << O(100) << QList<double>{30, 70} << QList<double>{120, -5} << 0.0 << 100.0;
  QTest::newRow("all 5, no bounds, no levels") << O() << O() << QList<double>{} << QList<double>{5, 5, 5} << 4.0 << 6.0;
  QTest::newRow("levels widen, then 12 %") << O() << O() << QList<double>{0} << QList<double>{10, 20} << -2.4 << 22.4;
  QTest::newRow("one bound fixed") << O(0) << O() << QList<double>{} << QList<double>{10, 50} << 0.0 << 56.0;
  QTest::newRow("nothing finite") << O() << O() << QList<double>{} << QList<double>{kMissing} << -1.0 << 1.0;
}

void ChartPainterTest::subpaneRange() {
  QFETCH(std::optional<double>, fixedMin);
  QFETCH(std::optional<double>, fixedMax);
  QFETCH(QList<double>, levels);
  QFETCH(QList<double>, values);
  QFETCH(double, low);
  QFETCH(double, high);
  StudyFixture study{subpaneSpec(fixedMin, fixedMax, levels), {std::vector<double>(values.begin(), values.end())}, {}};
  // The range depends on the view alone, so no frame is laid out. The tolerance below is needed
  // because results such as 22.4 have no exact binary form.
  const PriceRange range = ChartPainter::subpaneRange(study.view());
  QVERIFY2(qAbs(range.low - low) < 1e-9, qPrintable(QString::number(range.low)));
  QVERIFY2(qAbs(range.high - high) < 1e-9, qPrintable(QString::number(range.high)));
}

void ChartPainterTest::guideLevelLabels() {
  PainterFixture f;
  StudyFixture study{subpaneSpec(0, 1, {70, 0.5}), {std::vector<double>(100, 0.5)}, {}};
  f.subpanes.push_back(study.view());
  const ChartScene& scene = f.layout();
  // Guide labels carry no more decimals than the level needs: 70 has none and 0.5 has one. The
  // level outside the scale keeps its label too.
  QCOMPARE(f.texts_(ChartPart::subpaneGuideLabel), (QStringList{"70", "0.5"}));
  // 70 lies far above the fixed 0 … 1 scale: its line is clamped to the band's top.
  const double top = 0.81 * 574;
  const auto guides = scene.linesOf(ChartPart::subpaneGuide);
  // The scale starts 14 px below the band's upper edge, so the clamped line lies at 464.94 + 14 =
  // 478.94.
  QCOMPARE(guides.front().y1(), top + 14);
  // The legend: the short label, then each plot's last valid value.
  QCOMPARE(f.texts_(ChartPart::subpaneLegend), (QStringList{"TEST ", "P0: 0.500  "}));
}

// In 0.000123456 the first digit that counts is the fourth decimal, so three digits take six
// decimals, within the limit of 5 + 2 = 7. With 3 symbol digits the limit is 5, which leaves
// 0.00012. 0.0000000123 would take ten decimals, is cut at seven and prints as zeros, yet keeps
// them all, unlike a true zero with its two.
void ChartPainterTest::legendValues_data() {
  QTest::addColumn<double>("value");
  QTest::addColumn<int>("digits");
  QTest::addColumn<QString>("legend");
  // Below 1: three significant digits, at most the symbol's digits plus two.
  QTest::newRow("EURUSD MACD") << 0.000123456 << 5 << "P0: 0.000123  ";
  QTest::newRow("negative histogram") << -0.0000456789 << 5 << "P0: -0.0000457  ";
  QTest::newRow("capped at digits + 2") << 0.0000000123 << 5 << "P0: 0.0000000  ";
  QTest::newRow("JPY cap") << 0.000123456 << 3 << "P0: 0.00012  ";
  QTest::newRow("tenths") << 0.5 << 5 << "P0: 0.500  ";
  QTest::newRow("hundredths") << -0.0625 << 2 << "P0: -0.0625  ";
  // 1 and more keep two decimals; zero too.
  QTest::newRow("one") << 1.0 << 5 << "P0: 1.00  ";
  QTest::newRow("RSI") << 54.321 << 5 << "P0: 54.32  ";
  QTest::newRow("negative large") << -1234.5678 << 5 << "P0: -1234.57  ";
  QTest::newRow("zero") << 0.0 << 5 << "P0: 0.00  ";
}

void ChartPainterTest::legendValues() {
  QFETCH(double, value);
  QFETCH(int, digits);
  QFETCH(QString, legend);
  PainterFixture f;
  f.in.digits = digits;
  std::vector<double> values(100, 0.25);
  // The legend reads the last bar. The others hold 0.25, so a value taken from the wrong bar would
  // show up as 0.250.
  values.back() = value;
  StudyFixture study{subpaneSpec(), {values}, {}};
  f.subpanes.push_back(study.view());
  f.layout();
  QCOMPARE(f.texts_(ChartPart::subpaneLegend), (QStringList{"TEST ", legend}));
}

void ChartPainterTest::histogramColoursBySign() {
  PainterFixture f;
  std::vector<double> volumes(100);
  // The values run from 0 to 60 and none is negative. A zero counts as rising, which is why all 99
  // settled bars are expected in a single batch.
  for (size_t i = 0; i < volumes.size(); ++i) volumes[i] = double(i % 7) * 10;
  StudyFixture study{subpaneSpec(), {volumes}, {}};
  // The view is taken before the style is set. This works because it borrows study.plots; setting
  // the style first would be undone by view().
  ChartStudyView view = study.view();
  study.plots[0].style = ChartPlotStyle::histogram;
  study.plots[0].color = QColor(Qt::blue);
  f.subpanes.push_back(view);
  const ChartScene& scene = f.layout();
  // The settled bars in one batch; the live candle's bar on top of the picture.
  const auto bars = scene.opsOf(ChartPart::subpanePlot);
  QCOMPARE(int(bars.size()), 2);
  QCOMPARE(bars.front()->color, QColor::fromRgba(ChartColors::kHistogramUp));
  QCOMPARE(bars.back()->color, QColor::fromRgba(ChartColors::kHistogramUp));
  QCOMPARE(int(bars.front()->count), 99);
  QCOMPARE(int(bars.back()->count), 1);
  const auto top = scene.topOps();
  // The operations on top lie in the same block of memory as the rest, so comparing addresses
  // tells which layer an operation belongs to.
  QVERIFY(bars.back() >= top.data() && bars.back() < top.data() + top.size());  // the live bar is on top
  // Width max(0.52 × 6.5, 1.5).
  QVERIFY(qFuzzyCompare(scene.rects(*bars.front()).front().width(), 3.38));

  study.columns[0][50] = -5;
  // Calling view() has turned the plot back into a line, so the histogram style has to be set
  // again on the next line before the layout.
  f.subpanes = {study.view()};
  study.plots[0].style = ChartPlotStyle::histogram;
  f.layout();
  // Fetched again because the pointers in bars refer to the operations of the previous frame.
  const auto signs = f.scene.opsOf(ChartPart::subpanePlot);
  QCOMPARE(int(signs.size()), 3);  // settled rising, settled falling, the live bar
  QCOMPARE(signs[1]->color, QColor::fromRgba(ChartColors::kHistogramDown));
  QCOMPARE(int(signs[1]->count), 1);
}

void ChartPainterTest::brokenLineAndDashes() {
  PainterFixture f;
  f.bars = chartBars(10);
  ChartIndicatorSpec spec;
  spec.pane = ChartIndicatorPane::overlay;
  StudyFixture study{spec,
                     {{kMissing, 1.101, 1.102, kMissing, 1.103, 1.104, 1.105, kMissing, 1.104, kMissing},
                      {1.101, 1.101, kMissing, 1.101, 1.101, kMissing, kMissing, 1.101, 1.101, 1.101}},
                     {}};
  ChartStudyView view = study.view();
  study.plots[1].style = ChartPlotStyle::dashed;
  study.plots[1].strokeWidth = 2;
  f.overlays.push_back(view);
  const ChartScene& scene = f.layout();
  std::vector<int> runs;
  for (const ChartOp* op : scene.opsOf(ChartPart::overlayPlot)) {
    if (op->kind == ChartOpKind::polyline) runs.push_back(int(op->count));
  }
  // Runs of 2 and 3 points; single valid points draw nothing.
  QCOMPARE(runs, (std::vector<int>{2, 3}));
  // Dashes only between neighbours that are both valid: 0-1, 3-4, 7-8, 8-9.
  int dashedPairs = 0;
  for (const ChartOp* op : scene.opsOf(ChartPart::overlayPlot)) {
    if (op->kind != ChartOpKind::dashedLines) continue;
    QCOMPARE(op->width, 2.0);
    QCOMPARE(op->dash, 3.5);
    QCOMPARE(op->gap, 2.5);
    // Added up over the operations, because the pair 8-9 ends at the live candle and can be drawn
    // separately from the settled ones.
    dashedPairs += int(op->count);
  }
  QCOMPARE(dashedPairs, 4);
}

// Spaces around the subtitle are trimmed, and an empty subtitle takes its separator with it, so
// two dots never follow each other. The header is laid out in pieces, hence the join before
// comparing.
void ChartPainterTest::closedMarketHeader() {
  PainterFixture f;
  f.in.marketClosed = true;
  f.in.subtitle = QStringLiteral("  Euro vs US Dollar ");
  f.layout();
  QCOMPARE(f.texts_(ChartPart::header).join(QString()),
           QString("EURUSD \u25BE M15 \u00B7 Euro vs US Dollar \u00B7 Market closed"));
  f.in.subtitle.clear();
  f.layout();
  QCOMPARE(f.texts_(ChartPart::header).join(QString()), QString("EURUSD \u25BE M15 \u00B7 Market closed"));
}

void ChartPainterTest::textsShapedOnceAndDrawnAlike() {
  // Sets the same inputs on each call, so two frames of one fixture differ only in what the text
  // cache already holds.
  const auto paint = [](PainterFixture& f) {
    f.positions = {position("p1", "BUY", 1.1030, 1.1000, 1.1050, 12.5)};
    f.in.crosshair = QPointF(400, 300);
    f.layout();
    QImage image(kArea.toSize(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage starts with undefined pixels. Without the fill, two equal frames could compare
    // as different.
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    ChartSceneRenderer().render(painter, f.scene);
    return image;
  };
  PainterFixture warm;
  const QImage first = paint(warm);
  const int shaped = warm.texts.shapedCount();
  const QImage second = paint(warm);
  QCOMPARE(warm.texts.shapedCount(), shaped);  // nothing shaped twice
  // A new fixture starts with an empty cache, so this compares freshly shaped texts with reused
  // ones, pixel by pixel.
  PainterFixture cold;
  QCOMPARE(paint(cold), second);
  QCOMPARE(first, second);
}

namespace {

// What changes between two frames painted through the kept picture.
enum class ChartFrameChange {
  none,
  crosshairMoved,
  profitChanged,
  stopLossDragged,
  liveCandleTicked,
  liveStudyPointMoved,
  settledCandleChanged,
  subtitleChanged,
  themeChanged,
  backgroundChanged,
  resized
};

// Gives the reference picture: background and scene painted in one go, with nothing kept from
// earlier frames. The fill covers the full image, since its pixels start out undefined.
QImage chartPaintedDirect(const ChartScene& scene, QSize size, QColor background) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&image);
  painter.fillRect(QRect(QPoint(), size), background);
  painter.setRenderHint(QPainter::Antialiasing);
  ChartSceneRenderer().render(painter, scene);
  return image;
}

// The caller passes the renderer in because it keeps the base picture between calls. A renderer
// made here would draw that picture every time, and baseRenders() would tell nothing about reuse.
QImage chartPaintedLayered(ChartSceneRenderer& renderer, const ChartScene& scene, QSize size, QColor background) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::magenta);  // anything left unpainted shows
  QPainter painter(&image);
  renderer.renderLayered(painter, scene, background, size);
  return image;
}

}  // namespace

// Lets the enum be a column type in a QTest table. The macro has to stand outside any namespace
// and before the first addColumn that uses the type.
Q_DECLARE_METATYPE(ChartFrameChange)

void ChartPainterTest::layeredPaintMatchesDirect_data() {
  QTest::addColumn<ChartFrameChange>("change");
  // Tells whether the change touches something in the kept picture. The crosshair, the trade
  // levels and the live parts lie above it, so changes to them must not cause a second drawing.
  QTest::addColumn<bool>("redrawsBase");
  QTest::newRow("same frame") << ChartFrameChange::none << false;
  QTest::newRow("crosshair moved") << ChartFrameChange::crosshairMoved << false;
  QTest::newRow("live profit changed") << ChartFrameChange::profitChanged << false;
  QTest::newRow("stop-loss dragged") << ChartFrameChange::stopLossDragged << false;
  // The live candle, its study points and the legends are drawn over the picture.
  QTest::newRow("live candle ticked") << ChartFrameChange::liveCandleTicked << false;
  QTest::newRow("live study point moved") << ChartFrameChange::liveStudyPointMoved << false;
  QTest::newRow("settled candle changed") << ChartFrameChange::settledCandleChanged << true;
  QTest::newRow("header text changed") << ChartFrameChange::subtitleChanged << true;
  QTest::newRow("theme colours changed") << ChartFrameChange::themeChanged << true;
  QTest::newRow("background changed") << ChartFrameChange::backgroundChanged << true;
  QTest::newRow("resized") << ChartFrameChange::resized << true;
}

void ChartPainterTest::layeredPaintMatchesDirect() {
  QFETCH(ChartFrameChange, change);
  QFETCH(bool, redrawsBase);
  PainterFixture f;
  f.positions = {position("p1", "BUY", 1.1030, 1.1000, 1.1050, 12.5), position("p2", "SELL", 1.1010, 1.1045)};
  ForexOrder order;
  order.id = QStringLiteral("o1");
  order.side = QStringLiteral("BUY");
  order.type = QStringLiteral("BUY_LIMIT");
  order.lots = 0.2;
  order.price = 1.1005;
  f.orders = {order};
  // One overlay of each drawn style: a line, dashes and dots.
  StudyFixture study;
  study.spec.id = QStringLiteral("bands");
  for (int c = 0; c < 3; ++c) {
    std::vector<double> column;
    // The highest value is 1.1010 + 0.0016 + 0.0024 = 1.1050, so the three overlays stay inside
    // the price range.
    for (int i = 0; i < 100; ++i) column.push_back(1.1010 + 0.0008 * c + 0.0001 * (i % 25));
    study.columns.push_back(column);
  }
  const ChartStudyView overlay = study.view();
  study.plots[1].style = ChartPlotStyle::dashed;
  study.plots[2].style = ChartPlotStyle::dots;
  f.overlays = {overlay};
  StudyFixture pane;
  pane.spec = subpaneSpec(0, 100, {30, 70});
  pane.columns = {std::vector<double>(100, 55.0)};
  f.subpanes = {pane.view()};
  f.in.crosshair = QPointF(300, 200);

  // Both are variables because some of the changes below replace them, and the second pair of
  // images must use the new ones.
  QSize size = kArea.toSize();
  QColor background = QColor::fromRgba(ChartColors::kDarkBackground);
  ChartSceneRenderer renderer;
  f.layout(QSizeF(size));
  QCOMPARE(chartPaintedLayered(renderer, f.scene, size, background), chartPaintedDirect(f.scene, size, background));
  // The first frame has to draw the base picture once. The count after the second frame is judged
  // against this 1.
  QCOMPARE(renderer.baseRenders(), 1);

  switch (change) {
    case ChartFrameChange::none:
      break;
    case ChartFrameChange::crosshairMoved:
      f.in.crosshair = QPointF(520, 330);
      break;
    case ChartFrameChange::profitChanged:
      f.positions[0].profit = -3.75;
      break;
    case ChartFrameChange::stopLossDragged:
      f.dragged = DraggedLevel<ForexPosition>{f.positions[0], LevelKind::stopLoss, 1.1020};
      break;
    case ChartFrameChange::liveCandleTicked:
      // The last bar opens at 1.1019 and closes at 1.1015, so the tick takes the close to 1.1018.
      // The next line raises the high only if the close passes it; here it stays at 1.1021.
      f.bars.last().close += 0.0003;
      f.bars.last().high = std::max(f.bars.last().high, f.bars.last().close);
      break;
    case ChartFrameChange::liveStudyPointMoved:
      // Changing the values in place keeps the dashes and dots chosen above, which another call of
      // view() would reset to lines.
      study.columns[0].back() += 0.0002;  // the plots view the columns
      pane.columns[0].back() = 61;
      break;
    case ChartFrameChange::settledCandleChanged:
      // The last bar but one is the newest settled candle. It sits right beside the live one but
      // belongs to the kept picture.
      f.bars[f.bars.size() - 2].close += 0.0003;
      break;
    case ChartFrameChange::subtitleChanged:
      f.in.subtitle = QStringLiteral("Euro vs US Dollar");
      break;
    case ChartFrameChange::themeChanged:
      f.in.colors = ChartColors::forBrightness(false);
      break;
    case ChartFrameChange::backgroundChanged:
      background = Qt::white;
      break;
    case ChartFrameChange::resized:
      size = QSize(880, 610);
      break;
  }
  f.layout(QSizeF(size));
  // The same renderer paints both frames, so a picture wrongly kept from the first would differ
  // here from the direct painting. The count below catches the opposite case, a needless second
  // drawing.
  QCOMPARE(chartPaintedLayered(renderer, f.scene, size, background), chartPaintedDirect(f.scene, size, background));
  QCOMPARE(renderer.baseRenders(), redrawsBase ? 2 : 1);
}

// The range ends at 1.1060, so 1.1031 lies inside it and 1.2500 sends the last stretch far out
// through the top.
void ChartPainterTest::liveCandleDrawnOverThePicture_data() {
  QTest::addColumn<double>("liveValue");
  QTest::addColumn<bool>("clipped");
  QTest::newRow("live point inside the chart") << 1.1031 << false;
  QTest::newRow("live point far above the range") << 1.2500 << true;
}

void ChartPainterTest::liveCandleDrawnOverThePicture() {
  QFETCH(double, liveValue);
  QFETCH(bool, clipped);
  PainterFixture f;
  StudyFixture study;
  study.columns = {std::vector<double>(100, 1.1030)};
  study.columns[0].back() = liveValue;
  f.overlays = {study.view()};
  const ChartScene& scene = f.layout();

  // The settled candles and the study up to the candle before the live one are in
  // the picture; the live candle and the study's last stretch are drawn over it.
  const auto bodiesIn = [&](std::span<const ChartOp> ops) {
    size_t count = 0;
    // One operation can hold many bodies, so the counts inside the operations are added up and not
    // the operations themselves.
    for (const ChartOp& op : ops) count += op.part == ChartPart::candleBody ? op.count : 0;
    return count;
  };
  QCOMPARE(bodiesIn(scene.baseOps()), std::size_t(99));
  QCOMPARE(bodiesIn(scene.topOps()), std::size_t(1));
  std::vector<const ChartOp*> polylines;
  for (const ChartOp* op : scene.opsOf(ChartPart::overlayPlot)) polylines.push_back(op);
  QCOMPARE(polylines.size(), std::size_t(2));
  // The 100 points are split into 99 and 2. The point of bar 98 belongs to both lines; without the
  // repeat a gap would show before the live candle.
  QCOMPARE(polylines[0]->count, std::size_t(99));
  const auto stretch = scene.points(*polylines[1]);
  QCOMPARE(stretch.size(), std::size_t(2));
  QCOMPARE(stretch.front(), scene.points(*polylines[0]).back());  // the two parts join

  // A live stretch reaching out of the chart is clipped; one inside is not.
  const auto top = scene.topOps();
  const auto clipAt =
      std::find_if(top.begin(), top.end(), [](const ChartOp& op) { return op.kind == ChartOpKind::clip; });
  QCOMPARE(clipAt != top.end(), clipped);
  if (clipped) {
    // The clip spans the price area from the top inset to the plot bottom, 838 px wide and 574 -
    // 16 = 558 px high.
    QCOMPARE(scene.rects(*clipAt).front(), QRectF(0, ChartGeometry::kTopInset, 838, 574 - ChartGeometry::kTopInset));
    // The search starts at the clip, so the unclip has to come after it. Otherwise whatever is
    // painted later would be cut off too.
    QVERIFY(std::any_of(clipAt, top.end(), [](const ChartOp& op) { return op.kind == ChartOpKind::unclip; }));
  }
  ChartSceneRenderer renderer;
  const QSize size = kArea.toSize();
  const QColor background = QColor::fromRgba(ChartColors::kDarkBackground);
  QCOMPARE(chartPaintedLayered(renderer, scene, size, background), chartPaintedDirect(scene, size, background));
}

namespace {

// The largest difference of one colour channel between two images of one size.
int largestChannelDifference(const QImage& a, const QImage& b) {
  int largest = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y);
      const QRgb q = b.pixel(x, y);
      largest = std::max(
          {largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
    }
  }
  return largest;
}

}  // namespace

// In the third row 20.93 lies between 20.875 and 21, and 21.06 between 21 and 21.125. In the
// fourth the disc reaches from -0.9 and -1.7, so the image edge cuts it. In the last the painter's
// shift adds its own fraction, putting the centre at 18.9, 18.95.
void ChartPainterTest::dotsMatchFilledDiscs_data() {
  QTest::addColumn<QPointF>("centre");
  QTest::addColumn<QPointF>("translation");
  QTest::newRow("on a pixel corner") << QPointF(20, 20) << QPointF();
  QTest::newRow("on a pixel centre") << QPointF(20.5, 20.5) << QPointF();
  QTest::newRow("between eighths") << QPointF(20.93, 21.06) << QPointF();
  QTest::newRow("against the top left edge") << QPointF(1.2, 0.4) << QPointF();
  QTest::newRow("painter moved by whole pixels") << QPointF(12.3, 14.7) << QPointF(7, 5);
  QTest::newRow("painter moved by part of a pixel") << QPointF(12.3, 14.7) << QPointF(6.6, 4.25);
}

void ChartPainterTest::dotsMatchFilledDiscs() {
  QFETCH(QPointF, centre);
  QFETCH(QPointF, translation);
  const QColor colour(0xFB, 0xBF, 0x24);
  constexpr double radius = 2.1;
  ChartScene scene;
  scene.circle(ChartPart::overlayPlot, colour, centre, radius);
  // Both discs get the same background, smoothing and shift, so any difference comes from the way
  // the disc itself is drawn.
  const auto canvas = [&](auto draw) {
    QImage image(48, 48, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor::fromRgba(ChartColors::kDarkBackground));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(translation);
    draw(painter);
    return image;
  };
  const QImage stamped = canvas([&](QPainter& p) { ChartSceneRenderer().render(p, scene); });
  const QImage filled = canvas([&](QPainter& p) {
    // Without this the painter's default pen would add an outline and make the reference disc
    // larger than its radius.
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(centre, radius, radius);
  });
  // Edges land within an eighth of a pixel: a little of the colour, never a shifted disc.
  QVERIFY2(largestChannelDifference(stamped, filled) <= 40,
           qPrintable(QString::number(largestChannelDifference(stamped, filled))));
}
