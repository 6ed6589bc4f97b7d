#include "features/forex/chart/presentation/native_candlestick_chart.h"

#include <QGridLayout>
#include <QPainter>
#include <algorithm>

#include "core/async/detached.h"
#include "core/storage/preferences_store.h"
#include "core/theme/global_theme_extensions.h"
#include "core/widgets/circular_progress_indicator.h"
#include "features/forex/chart/domain/chart_window.h"
#include "features/forex/chart/domain/indicators/chart_indicator_catalog.h"
#include "features/forex/chart/presentation/chart_state_panel.h"

namespace qv {

NativeCandlestickChart::NativeCandlestickChart(NativeCandlestickChartInputs inputs, PreferencesStore& preferences,
                                               Clock& clock, ChartHistoryCache& cache, QWidget* parent)
    : QWidget(parent), inputs_(std::move(inputs)), preferences_(preferences) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  const ForexChartInterval interval = matchInterval(inputs_.interval).value_or(ForexChartInterval::defaultInterval());
  series_ = new CandleSeries(inputs_.symbol, interval, inputs_.fetchHistory, clock, cache, this);
  if (inputs_.tick) series_->setTick(ChartTick::from(*inputs_.tick));

  auto* grid = new QGridLayout(this);
  spinner_ = new CircularProgressIndicator(28, 2.5, this);
  statePanel_ = new ChartStatePanel(this);
  statePanel_->hide();
  grid->addWidget(spinner_, 0, 0, Qt::AlignCenter);
  grid->addWidget(statePanel_, 0, 0, Qt::AlignCenter);

  connect(series_, &CandleSeries::changed, this, [this] {
    syncPlaceholder();
    update();
  });
  connect(series_, &CandleSeries::loadStarted, this, [this] { crosshairPoint_.reset(); });

  activeIndicatorIds_ = ChartIndicatorCatalog::loadSavedIndicatorIds(preferences_);
  loadInitial();
}

NativeCandlestickChart::~NativeCandlestickChart() {
  series_->dispose();
}

void NativeCandlestickChart::loadInitial() {
  runDetached(series_->loadInitial());
}

void NativeCandlestickChart::setInputs(NativeCandlestickChartInputs next) {
  const NativeCandlestickChartInputs previous = std::exchange(inputs_, std::move(next));
  series_->setFetchHistory(inputs_.fetchHistory);
  const bool newTick = inputs_.tick != previous.tick;
  if (inputs_.symbol != previous.symbol) {
    series_->setSymbol(inputs_.symbol);
    if (newTick && inputs_.tick) series_->setTick(ChartTick::from(*inputs_.tick));
    loadInitial();
  } else if (const auto named = matchInterval(inputs_.interval);
             inputs_.interval != previous.interval && named && named->api != series_->interval().api) {
    series_->setInterval(*named);
    loadInitial();
  } else if (newTick && inputs_.tick) {
    series_->setTick(ChartTick::from(*inputs_.tick));
  }
  update();
}

void NativeCandlestickChart::setActiveIndicatorIds(QStringList ids) {
  activeIndicatorIds_ = std::move(ids);
  update();
}

void NativeCandlestickChart::setCrosshairPoint(std::optional<QPointF> point) {
  crosshairPoint_ = point;
  update();
}

void NativeCandlestickChart::setSpacing(double spacing) {
  spacing_ = std::clamp(spacing, 3.0, 24.0);
  update();
}

void NativeCandlestickChart::setDraggedLevel(std::optional<DraggedLevel<ForexPosition>> level) {
  draggedLevel_ = std::move(level);
  update();
}

int NativeCandlestickChart::activeSubpaneCount() const {
  int count = 0;
  for (const QString& id : activeIndicatorIds_) {
    const ChartIndicatorSpec* spec = ChartIndicatorCatalog::byId(id);
    if (spec && spec->pane == ChartIndicatorPane::subpane) ++count;
  }
  return std::min(count, ChartGeometry::kMaxSubpanes);
}

bool NativeCandlestickChart::isShowingChart() const {
  return !series_->isLoading() && !series_->error() && !series_->candles().isEmpty();
}

void NativeCandlestickChart::syncPlaceholder() {
  spinner_->setVisible(series_->isLoading());
  if (series_->isLoading() || isShowingChart()) {
    statePanel_->hide();
  } else if (series_->error()) {
    statePanel_->showState(QStringLiteral("cloud_off"), *series_->error(), QStringLiteral("Retry"),
                           [this] { loadInitial(); });
  } else {
    statePanel_->showState(QStringLiteral("candlestick"), QStringLiteral("No candle history for this range"),
                           QStringLiteral("Refresh"), [this] { loadInitial(); });
  }
}

void NativeCandlestickChart::syncCandleInputs() {
  const CandleList& candles = series_->candles();
  const auto toInput = [](const Candle& c) {
    return ChartCandleInput{c.time, c.open, c.high, c.low, c.close, c.volume};
  };
  const auto count = size_t(candles.size());
  // Live merges only rewrite the newest candle or append after it: keep the rest.
  const bool sameStart = !candleInputs_.empty() && count > 0 && candleInputs_.front().time == candles.front().time;
  if (syncedGeneration_ == series_->loadGeneration() && sameStart && count >= candleInputs_.size()) {
    const size_t from = candleInputs_.size() - 1;
    candleInputs_.resize(count);
    for (size_t i = from; i < count; ++i) candleInputs_[i] = toInput(candles[qsizetype(i)]);
    return;
  }
  candleInputs_.resize(count);
  for (size_t i = 0; i < count; ++i) candleInputs_[i] = toInput(candles[qsizetype(i)]);
  syncedGeneration_ = series_->loadGeneration();
}

void NativeCandlestickChart::computeStudies(qsizetype start, qsizetype end) {
  cutPlots_.clear();
  studyPlots_.clear();
  overlays_.clear();
  subpanes_.clear();
  if (candleInputs_.empty() || activeIndicatorIds_.isEmpty() || start >= end) return;
  const qsizetype warm = std::max<qsizetype>(start - kWarmUpCandles, 0);
  const ChartCandles window(candleInputs_.data() + warm, size_t(end - warm));
  const std::span<const QString> ids(activeIndicatorIds_.constData(), size_t(activeIndicatorIds_.size()));
  // The engine's values are views valid until its next compute; cutting them to
  // the visible candles shares the same buffers.
  for (const ChartIndicatorStudy& study : engine_.compute(window, ids)) {
    studyPlots_.push_back({study.spec, cutPlots_.size(), study.plots.size()});
    for (const ChartIndicatorPlot& plot : study.plots) {
      ChartIndicatorPlot& cut = cutPlots_.emplace_back(plot);
      if (plot.values.size() >= end - warm) cut.values = plot.values.mid(start - warm, end - start);
    }
  }
  for (const StudyPlots& s : studyPlots_) {
    const ChartStudyView view{s.spec, std::span<const ChartIndicatorPlot>(cutPlots_.data() + s.first, s.count)};
    if (s.spec->pane == ChartIndicatorPane::overlay) {
      overlays_.push_back(view);
    } else if (subpanes_.size() < size_t(ChartGeometry::kMaxSubpanes)) {
      subpanes_.push_back(view);
    }
  }
}

void NativeCandlestickChart::buildFrame(QSizeF size) {
  lastSize_ = size;
  syncCandleInputs();
  const CandleList& candles = series_->candles();
  const std::optional<double> draggedPrice = draggedLevel_ ? std::optional<double>(draggedLevel_->price) : std::nullopt;
  const ChartWindow window{spacing_, series_->rightOffset(), inputs_.digits, draggedPrice};
  const auto [start, end] = window.visibleBounds(candles.size(), size.width());
  const std::span<const Candle> visible(candles.constData() + start, size_t(end - start));
  computeStudies(start, end);

  ChartPaintInput& in = paintInput_;
  in.candles = visible;
  in.positions = std::span<const ForexPosition>(inputs_.positions.constData(), size_t(inputs_.positions.size()));
  in.orders = std::span<const ForexOrder>(inputs_.orders.constData(), size_t(inputs_.orders.size()));
  in.draggedLevel = draggedLevel_ ? &*draggedLevel_ : nullptr;
  in.digits = inputs_.digits;
  in.spacing = spacing_;
  in.range = window.priceRangeOf(visible);
  in.crosshair = crosshairPoint_;
  in.intervalMs = series_->interval().durationMs;
  in.overlays = overlays_;
  in.subpanes = subpanes_;
  in.colors = ChartColors::from(GlobalThemeExtensions(this).theme());
  in.symbol = inputs_.symbol;
  in.intervalLabel = series_->interval().label;
  in.subtitle = inputs_.subtitle;
  in.marketClosed = inputs_.marketClosed;

  texts_.beginFrame();
  ChartPainter(texts_, scene_).layout(in, size);
}

void NativeCandlestickChart::renderFrame(QPainter& painter) {
  painter.setRenderHint(QPainter::Antialiasing);
  renderer_.render(painter, scene_);
}

void NativeCandlestickChart::paintEvent(QPaintEvent*) {
  ++paints_;
  QPainter painter(this);
  const bool dark = GlobalThemeExtensions(this).isDarkMode();
  painter.fillRect(rect(), dark ? QColor::fromRgba(ChartColors::kDarkBackground) : QColor(Qt::white));
  if (!isShowingChart()) return;
  buildFrame(QSizeF(size()));
  renderFrame(painter);
}

}  // namespace qv
