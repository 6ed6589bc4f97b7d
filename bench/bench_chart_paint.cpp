// The chart's repaint at 1920 × 1080 into an ARGB32 premultiplied image with
// antialiasing, as on screen: 600 visible candles (spacing 3.1), three positions
// with stop-loss and take-profit, two pending orders, the crosshair, and ten
// studies ("ema-20", "ema-50", "sma-200", "bb-20", "ichimoku", "psar", "vwap"
// over the candles; "rsi-14", "macd", "stoch" below them).
//   ChartLayout       the layout step alone (inputs to primitives), studies computed beforehand
//   ChartRender       the render step alone (primitives to pixels) as the chart paints: the
//                     grids, candles and studies copied from the last frame's picture, the
//                     trade levels and crosshair drawn over it
//   ChartRenderDirect the render step drawing every primitive (the picture's cost when the
//                     data or the view changed)
//   ChartFrame        the whole frame: visible window, price range, studies, layout, render
//   ChartFramePanned  the whole frame when every frame pans by a candle, so the
//                     picture is drawn afresh each time
//   ChartFrameTicked  the whole frame after a live tick moved the last candle: the
//                     picture stays, the live candle and its study points go over it
//   BareQtBaseline  what Qt costs by itself: as many lines, rectangles and texts as
//                   the chart's frame, drawn from ready arrays by plain QPainter calls
//   TickBurst       1,000 ticks inside one 16 ms frame against a chart on screen:
//                   merges and paints per burst, and the time of a burst
//   TickToPixel     a tick's way to the screen as the chart tab feeds it: the page's
//                   frame coalescer hands the newest tick over at the frame's end, and
//                   the chart merges it after its own 32 ms window (/0, as it was) or at
//                   once (/1, the page's ticks marked once per frame). tick_to_pixel_ms is
//                   the clock time from a tick's arrival to its candle being ready for
//                   the next paint, over ticks arriving all through a frame
// Each case reports its heap allocations per iteration (a replaced operator new);
// the painting cases also report what opening and closing a QPainter on the
// image costs by itself (Qt's own, paid by every paint, the baseline's too).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include "core/storage/in_memory_preferences_store.h"
#include "core/time/clock.h"
#include "core/utils/frame_coalescer.h"
#include "counting_allocator.h"
#include "features/forex/chart/candle_walks.h"
#include "features/forex/chart/domain/indicators/chart_indicator_catalog.h"
#include "features/forex/chart/presentation/chart_text_cache.h"
#include "features/forex/chart/presentation/native_candlestick_chart.h"

using namespace qv;

namespace {

constexpr QSize kScreen(1920, 1080);
const QStringList kBenchStudies{"ema-20", "ema-50", "sma-200", "bb-20", "ichimoku",
                                "psar",   "vwap",   "rsi-14",  "macd",  "stoch"};

Json benchRows(qint64 nowMs, int count) {
  const qint64 step = 900'000;
  const qint64 newest = nowMs / step * step;
  const auto walk = test::candleWalk(size_t(count), 5, newest - (count - 1) * step, step);
  Json rows = Json::array();
  for (const auto& c : walk) rows.push_back(Json::array({c.time, c.open, c.high, c.low, c.close, c.volume}));
  return rows;
}

// A loaded EURUSD M15 chart with the benchmark's trades and studies.
struct BenchChart {
  ManualClock clock{1'709'633'220'000};
  ChartHistoryCache cache;
  InMemoryPreferencesStore preferences;
  std::unique_ptr<NativeCandlestickChart> chart;
  NativeCandlestickChartInputs inputs;

  BenchChart() {
    ChartIndicatorCatalog::saveIndicatorIds(preferences, kBenchStudies);
    inputs.symbol = QStringLiteral("EURUSD");
    inputs.interval = QStringLiteral("15m");
    inputs.subtitle = QStringLiteral("Euro vs US Dollar");
    // Shared, as the real source shares its client: copying the inputs stays cheap.
    const auto rows = std::make_shared<const Json>(benchRows(clock.nowMs(), 2000));
    inputs.fetchHistory = [rows](QString, qint64, qint64) -> QCoro::Task<Json> { co_return *rows; };
    chart = std::make_unique<NativeCandlestickChart>(inputs, preferences, clock, cache);
    chart->resize(kScreen);
    const double close = chart->series().candles().last().close;
    for (int i = 0; i < 3; ++i) {
      ForexPosition p;
      p.id = QStringLiteral("pos-%1").arg(i);
      p.symbol = inputs.symbol;
      p.side = i == 1 ? QStringLiteral("SELL") : QStringLiteral("BUY");
      p.lots = 0.1 * (i + 1);
      p.entryPrice = close + 0.0008 * (i - 1);
      p.stopLossPrice = close - 0.0030 - 0.0005 * i;
      p.takeProfitPrice = close + 0.0030 + 0.0005 * i;
      p.profit = 12.5 - 9 * i;
      inputs.positions.append(p);
    }
    for (int i = 0; i < 2; ++i) {
      ForexOrder o;
      o.id = QStringLiteral("ord-%1").arg(i);
      o.side = i == 0 ? QStringLiteral("BUY") : QStringLiteral("SELL");
      o.type = i == 0 ? QStringLiteral("BUY_LIMIT") : QStringLiteral("SELL_LIMIT");
      o.lots = 0.5;
      o.price = close + (i == 0 ? -0.0018 : 0.0021);
      inputs.orders.append(o);
    }
    chart->setInputs(inputs);
    chart->setSpacing(3.1);
    chart->setCrosshairPoint(QPointF(800, 400));
  }
};

struct Canvas {
  QImage image{kScreen, QImage::Format_ARGB32_Premultiplied};
};

void reportAllocations(benchmark::State& state, long long before) {
  state.counters["allocs"] = benchmark::Counter(double(bench::heapAllocations() - before) / double(state.iterations()));
}

void reportPainterAllocations(benchmark::State& state, QImage& image) {
  { QPainter warm(&image); }
  const long long before = bench::heapAllocations();
  { QPainter painter(&image); }
  state.counters["painter_allocs"] = double(bench::heapAllocations() - before);
}

// As the chart's paint event: the frame paints the whole area, background included.
void drawFrame(NativeCandlestickChart& chart, QImage& image) {
  QPainter painter(&image);
  chart.renderFrame(painter);
}

void ChartLayout(benchmark::State& state) {
  BenchChart bench;
  NativeCandlestickChart& chart = *bench.chart;
  chart.buildFrame(QSizeF(kScreen));
  const ChartPaintInput input = chart.lastInput();
  ChartScene scene;
  ChartPainter painter(chart.textCache(), scene);
  painter.layout(input, QSizeF(kScreen));  // buffers and texts warmed once
  const long long before = bench::heapAllocations();
  for (auto _ : state) {
    painter.layout(input, QSizeF(kScreen));
    benchmark::DoNotOptimize(scene.ops().data());
  }
  reportAllocations(state, before);
  state.counters["candles"] = double(input.candles.size());
  state.counters["ops"] = double(scene.ops().size());
}

// Runs `paint` once to warm caches, then measures it, with its allocations.
template <class Paint>
void measurePaints(benchmark::State& state, Canvas& canvas, Paint paint) {
  paint();
  const long long before = bench::heapAllocations();
  for (auto _ : state) {
    paint();
    benchmark::DoNotOptimize(canvas.image.constBits());
  }
  reportAllocations(state, before);
  reportPainterAllocations(state, canvas.image);
}

void ChartRender(benchmark::State& state) {
  BenchChart bench;
  Canvas canvas;
  bench.chart->buildFrame(QSizeF(kScreen));
  measurePaints(state, canvas, [&] { drawFrame(*bench.chart, canvas.image); });
}

void ChartRenderDirect(benchmark::State& state) {
  BenchChart bench;
  Canvas canvas;
  bench.chart->buildFrame(QSizeF(kScreen));
  ChartSceneRenderer renderer;
  measurePaints(state, canvas, [&] {
    QPainter painter(&canvas.image);
    painter.fillRect(QRect(QPoint(), kScreen), QColor::fromRgba(ChartColors::kDarkBackground));
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(painter, bench.chart->scene());
  });
}

void ChartFrame(benchmark::State& state) {
  BenchChart bench;
  Canvas canvas;
  measurePaints(state, canvas, [&] {
    bench.chart->buildFrame(QSizeF(kScreen));
    drawFrame(*bench.chart, canvas.image);
  });
}

void ChartFramePanned(benchmark::State& state) {
  BenchChart bench;
  Canvas canvas;
  CandleSeries& series = bench.chart->series();
  const double offset = series.rightOffset();
  bool panned = false;
  const int basesBefore = bench.chart->baseRenderCount();
  measurePaints(state, canvas, [&] {
    panned = !panned;
    series.setRightOffset(offset + (panned ? 1 : 0));
    bench.chart->buildFrame(QSizeF(kScreen));
    drawFrame(*bench.chart, canvas.image);
  });
  // The warm-up frame drew the picture too.
  state.counters["base_renders"] =
      double(bench.chart->baseRenderCount() - basesBefore - 1) / double(state.iterations());
}

// The whole frame after a live tick moved the last candle (inside the price
// range), as on a live market: the picture stays, the live candle and its study
// points are drawn over it.
void ChartFrameTicked(benchmark::State& state) {
  BenchChart bench;
  Canvas canvas;
  NativeCandlestickChart& chart = *bench.chart;
  NativeCandlestickChartInputs inputs = bench.inputs;
  const double close = chart.series().candles().last().close;
  auto up = std::make_shared<ForexPriceTick>();
  up->symbol = inputs.symbol;
  up->price = close + 0.00003;
  auto down = std::make_shared<ForexPriceTick>(*up);
  down->price = close - 0.00003;
  bool rising = false;
  const int basesBefore = chart.baseRenderCount();
  const int mergesBefore = chart.series().liveMerges();
  measurePaints(state, canvas, [&] {
    rising = !rising;
    inputs.tick = rising ? up : down;
    chart.setInputs(inputs);
    bench.clock.advance(CandleSeries::kLiveMergeMs);
    QCoreApplication::processEvents();
    chart.buildFrame(QSizeF(kScreen));
    drawFrame(chart, canvas.image);
  });
  const double frames = double(state.iterations() + 1);  // the warm-up frame too
  state.counters["merges_per_frame"] = double(chart.series().liveMerges() - mergesBefore) / frames;
  state.counters["base_renders_per_frame"] = double(chart.baseRenderCount() - basesBefore) / frames;
}

// The chart's frame as counts of lines, rectangles and texts, ready to draw.
struct BareFrame {
  std::vector<QLineF> lines;
  std::vector<QLineF> dashed;
  std::vector<QRectF> rects;
  std::vector<std::pair<QPointF, QString>> texts;
  QFont font = ChartTextCache::font(ChartTextStyle::axisLabel);
};

BareFrame bareFrameLike(const ChartScene& scene) {
  BareFrame frame;
  for (const ChartOp& op : scene.ops()) {
    switch (op.kind) {
      case ChartOpKind::lines:
        for (const QLineF& l : scene.lines(op)) frame.lines.push_back(l);
        break;
      case ChartOpKind::dashedLines:
        for (const QLineF& l : scene.lines(op)) frame.dashed.push_back(l);
        break;
      case ChartOpKind::polyline: {
        const auto points = scene.points(op);
        for (size_t i = 1; i < points.size(); ++i) frame.lines.emplace_back(points[i - 1], points[i]);
        break;
      }
      case ChartOpKind::rects:
      case ChartOpKind::roundRects:
      case ChartOpKind::circles:
        for (const QRectF& r : scene.rects(op)) frame.rects.push_back(r);
        break;
      case ChartOpKind::texts:
        for (const ChartTextItem& t : scene.texts(op)) frame.texts.emplace_back(t.topLeft, t.shaped->text);
        break;
      default:
        break;
    }
  }
  return frame;
}

void BareQtBaseline(benchmark::State& state) {
  BenchChart bench;
  bench.chart->buildFrame(QSizeF(kScreen));
  const BareFrame frame = bareFrameLike(bench.chart->scene());
  Canvas canvas;
  const QColor lineColor(0x8A, 0xB4, 0xF8);
  const QColor fillColor(0x26, 0xA6, 0x9A);
  const auto draw = [&] {
    QPainter painter(&canvas.image);
    painter.fillRect(QRect(QPoint(), kScreen), QColor::fromRgba(ChartColors::kDarkBackground));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(lineColor, 1.0));
    for (const QLineF& l : frame.lines) painter.drawLine(l);
    painter.setPen(QPen(lineColor, 1.0, Qt::DashLine));
    for (const QLineF& l : frame.dashed) painter.drawLine(l);
    for (const QRectF& r : frame.rects) painter.fillRect(r, fillColor);
    painter.setFont(frame.font);
    painter.setPen(Qt::white);
    for (const auto& [at, text] : frame.texts) painter.drawText(at, text);
  };
  measurePaints(state, canvas, draw);
  state.counters["lines"] = double(frame.lines.size());
  state.counters["dashed"] = double(frame.dashed.size());
  state.counters["rects"] = double(frame.rects.size());
  state.counters["texts"] = double(frame.texts.size());
}

void TickBurst(benchmark::State& state) {
  BenchChart bench;
  NativeCandlestickChart& chart = *bench.chart;
  chart.show();
  QCoreApplication::processEvents();
  NativeCandlestickChartInputs inputs = bench.inputs;
  const double close = chart.series().candles().last().close;
  std::vector<std::shared_ptr<const ForexPriceTick>> ticks;
  for (int i = 0; i < 1000; ++i) {
    auto tick = std::make_shared<ForexPriceTick>();
    tick->symbol = inputs.symbol;
    tick->price = close + 0.00001 * (i % 41);
    ticks.push_back(tick);
  }
  long long merges = 0;
  long long paints = 0;
  for (auto _ : state) {
    const int mergesBefore = chart.series().liveMerges();
    const int paintsBefore = chart.paintCount();
    for (const auto& tick : ticks) {
      inputs.tick = tick;
      chart.setInputs(inputs);
    }
    bench.clock.advance(CandleSeries::kLiveMergeMs);
    QCoreApplication::processEvents();
    merges += chart.series().liveMerges() - mergesBefore;
    paints += chart.paintCount() - paintsBefore;
  }
  state.counters["merges_per_burst"] = double(merges) / double(state.iterations());
  state.counters["paints_per_burst"] = double(paints) / double(state.iterations());
}

}  // namespace

void TickToPixel(benchmark::State& state) {
  BenchChart bench;
  NativeCandlestickChart& chart = *bench.chart;
  NativeCandlestickChartInputs inputs = bench.inputs;
  inputs.ticksOncePerFrame = state.range(0) == 1;
  std::shared_ptr<const ForexPriceTick> waiting;
  FrameCoalescer frame(bench.clock, [&] {
    inputs.tick = waiting;
    chart.setInputs(inputs);
  });
  const double close = chart.series().candles().last().close;
  qint64 totalMs = 0;
  int64_t ticks = 0;
  int step = 0;
  for (auto _ : state) {
    ++step;
    auto tick = std::make_shared<ForexPriceTick>();
    tick->symbol = inputs.symbol;
    tick->price = close + 0.00001 * (1 + step % 50);  // another price than the last tick's
    const qint64 arrived = bench.clock.nowMs();
    waiting = tick;
    frame.request();
    while (chart.series().candles().last().close != tick->price && bench.clock.nowMs() - arrived < 500) {
      bench.clock.advance(1);
    }
    totalMs += bench.clock.nowMs() - arrived;
    ++ticks;
    bench.clock.advance(step % FrameCoalescer::kFrameMs);  // the next tick comes at another point of a frame
  }
  state.counters["tick_to_pixel_ms"] = double(totalMs) / double(std::max<int64_t>(1, ticks));
}

BENCHMARK(ChartLayout)->Unit(benchmark::kMicrosecond);
BENCHMARK(ChartRender)->Unit(benchmark::kMicrosecond);
BENCHMARK(ChartRenderDirect)->Unit(benchmark::kMicrosecond);
BENCHMARK(ChartFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(ChartFramePanned)->Unit(benchmark::kMicrosecond);
BENCHMARK(ChartFrameTicked)->Unit(benchmark::kMicrosecond);
BENCHMARK(BareQtBaseline)->Unit(benchmark::kMicrosecond);
BENCHMARK(TickBurst)->Unit(benchmark::kMicrosecond);
BENCHMARK(TickToPixel)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
