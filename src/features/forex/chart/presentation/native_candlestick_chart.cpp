/*
 * Draws the candlestick chart and routes the input that changes it. Page inputs, mouse, wheel and
 * pinch events, the indicator chips and the radial wheel act on the candle series, the gesture
 * state or the active study ids. paintEvent turns that state into a frame: buildFrame copies new
 * candles into the engine's buffer, computes the studies, fills the paint input and lays out the
 * scene, then renderFrame draws it. The indicator picker and the level question are coroutines
 * that may outlast the chart, so each checks after waiting that it still exists.
 */
#include "features/forex/chart/presentation/native_candlestick_chart.h"

#include <QApplication>
#include <QGestureEvent>
#include <QGridLayout>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPinchGesture>
#include <QPointer>
#include <QStyleHints>
#include <QWheelEvent>
#include <algorithm>

#include "core/async/detached.h"
#include "core/storage/preferences_store.h"
#include "core/theme/global_theme_extensions.h"
#include "core/widgets/circular_progress_indicator.h"
#include "core/widgets/confirm_dialog.h"
#include "features/forex/chart/domain/chart_window.h"
#include "features/forex/chart/domain/indicators/chart_indicator_catalog.h"
#include "features/forex/chart/presentation/chart_state_panel.h"
#include "features/forex/chart/presentation/models/chart_value_texts.h"
#include "features/forex/chart/presentation/widgets/chart_indicator_chips.h"
#include "features/forex/chart/presentation/widgets/chart_indicator_picker_sheet.h"
#include "features/forex/chart/presentation/widgets/mt5_radial_wheel.h"

namespace qv {

// The order matters: the gestures read the series through the host interface, and syncOverlays
// needs the gestures, the wheel and the saved ids, so it runs after them and just before the first
// load.
NativeCandlestickChart::NativeCandlestickChart(NativeCandlestickChartInputs inputs, PreferencesStore& preferences,
                                               Clock& clock, ChartHistoryCache& cache, QWidget* parent)
    : QWidget(parent), inputs_(std::move(inputs)), preferences_(preferences) {
  // Qt no longer clears the widget before a paint, so paintEvent must cover the whole area, also
  // when there is no chart to show.
  setAttribute(Qt::WA_OpaquePaintEvent);
  syncEntryLabels();
  // An interval text that names no known timeframe falls back to the default one.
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
  gestures_ = std::make_unique<ChartGestures>(static_cast<ChartGestureHost&>(*this), clock,
                                              QGuiApplication::styleHints()->mouseDoubleClickInterval());
  connect(series_, &CandleSeries::loadStarted, this, [this] { gestures_->clearCrosshairPoint(); });

  chipRow_ = new ChartIndicatorChipRow(this);
  chipRow_->onIndicators = [this] { runDetached(openIndicatorPicker()); };
  chipRow_->onRemove = [this](const QString& id) { removeIndicator(id); };
  wheelLayer_ = new RadialWheelLayer(this);
  wheelLayer_->hide();
  wheelLayer_->onOutside = [this] { gestures_->setRadialMenuOpen(false); };
  Mt5RadialWheel* wheel = wheelLayer_->wheel();
  wheel->onInterval = [this](const ForexChartInterval& interval) { changeInterval(interval); };
  wheel->onCrosshair = [this] {
    gestures_->toggleCrosshair();
    gestures_->setRadialMenuOpen(false);
  };
  wheel->onIndicators = [this] {
    gestures_->setRadialMenuOpen(false);
    runDetached(openIndicatorPicker());
  };
  wheel->onReset = [this] { gestures_->resetView(); };
  grabGesture(Qt::PinchGesture);

  activeIndicatorIds_ = ChartIndicatorCatalog::loadSavedIndicatorIds(preferences_);
  chipRow_->setIndicatorIds(activeIndicatorIds_);
  syncOverlays();
  loadInitial();
}

// The series is a child object, deleted by the QWidget base after this class's own members are
// gone, so it is disposed of here while they still exist.
NativeCandlestickChart::~NativeCandlestickChart() {
  series_->dispose();
}

void NativeCandlestickChart::loadInitial() {
  runDetached(series_->loadInitial());
}

void NativeCandlestickChart::setInputs(NativeCandlestickChartInputs next) {
  // Swapped before anything else, since the label and series calls below read inputs_; previous
  // keeps the old values for the comparisons.
  const NativeCandlestickChartInputs previous = std::exchange(inputs_, std::move(next));
  syncEntryLabels();
  const ForexChartInterval previousInterval = series_->interval();
  series_->setFetchHistory(inputs_.fetchHistory);
  // Compares the shared pointers, not the prices: a new object with equal values still counts as a
  // new tick.
  const bool newTick = inputs_.tick != previous.tick;
  if (inputs_.symbol != previous.symbol) {
    series_->setSymbol(inputs_.symbol);
    if (newTick && inputs_.tick) series_->setTick(ChartTick::from(*inputs_.tick));
    loadInitial();
  } else if (const auto named = matchInterval(inputs_.interval);
             inputs_.interval != previous.interval && named && named->api != series_->interval().api) {
    // Reached only when the text itself changed. Without that test, a timeframe chosen on the
    // wheel would be switched back by the next inputs that still carry the old text.
    series_->setInterval(*named);
    loadInitial();
  } else if (newTick && inputs_.tick) {
    if (inputs_.ticksOncePerFrame) {
      series_->mergeTickNow(ChartTick::from(*inputs_.tick));
    } else {
      series_->setTick(ChartTick::from(*inputs_.tick));
    }
  }
  // Ticks come far more often than frames: only a new timeframe reaches the wheel.
  if (series_->interval() != previousInterval) syncOverlays();
  update();
}

void NativeCandlestickChart::syncEntryLabels() {
  entryLabels_.clear();
  entryLabels_.reserve(size_t(inputs_.positions.size()));
  for (const ForexPosition& p : inputs_.positions) entryLabels_.push_back(positionEntryLabel(p, inputs_.digits));
}

// Applies a set without saving it. The picker and chip removal save afterwards, and they save
// activeIndicatorIds_ rather than their own list, so what is stored is the set after the pane
// limit.
void NativeCandlestickChart::setActiveIndicatorIds(QStringList ids) {
  static_assert(ChartGeometry::kMaxSubpanes == ChartIndicatorCatalog::kMaxSubpanes);
  // Never a study active that no pane shows.
  activeIndicatorIds_ = ChartIndicatorCatalog::withinSubpaneLimit(ids);
  chipRow_->setIndicatorIds(activeIndicatorIds_);
  viewChanged();
}

void NativeCandlestickChart::removeIndicator(const QString& id) {
  QStringList rest = activeIndicatorIds_;
  rest.removeAll(id);
  setActiveIndicatorIds(rest);
  ChartIndicatorCatalog::saveIndicatorIds(preferences_, activeIndicatorIds_);
}

QCoro::Task<void> NativeCandlestickChart::openIndicatorPicker() {
  // The sheet can stay open longer than this widget lives; the guarded pointer turns null when the
  // widget is destroyed.
  QPointer<NativeCandlestickChart> self(this);
  const std::optional<QStringList> chosen = co_await showChartIndicatorPickerSheet(this, activeIndicatorIds_);
  // No returned set leaves the active studies and the saved ones as they were, while an empty set
  // is a valid choice and clears them.
  if (!self || !chosen) co_return;
  setActiveIndicatorIds(*chosen);
  ChartIndicatorCatalog::saveIndicatorIds(preferences_, activeIndicatorIds_);
}

void NativeCandlestickChart::changeInterval(const ForexChartInterval& interval) {
  if (interval.api == series_->interval().api) {
    gestures_->setRadialMenuOpen(false);
    return;
  }
  series_->setInterval(interval);
  gestures_->setRadialMenuOpen(false);
  // If the page hands this text back through setInputs, it names the series' current timeframe by
  // then, so no second load starts there.
  if (inputs_.onIntervalChanged) inputs_.onIntervalChanged(interval.api);
  loadInitial();
}

// The bounds are half open, so the count is end - start. The span looks into the series' own
// candle list and must not be kept once that list changes.
std::span<const Candle> NativeCandlestickChart::visibleCandles(double width) const {
  const CandleList& candles = series_->candles();
  const auto [start, end] = ChartWindow{spacing(), series_->rightOffset()}.visibleBounds(candles.size(), width);
  return {candles.constData() + start, size_t(end - start)};
}

// A dragged or waiting level's price goes into the window, so the range takes account of it;
// levelReachFor leaves it out and depends on the candles and digits alone.
PriceRange NativeCandlestickChart::priceRangeFor(QSizeF size) const {
  const DraggedLevel<ForexPosition>* level = shownLevel();
  const ChartWindow window{spacing(), series_->rightOffset(), inputs_.digits,
                           level ? std::optional<double>(level->price) : std::nullopt};
  return window.priceRangeOf(visibleCandles(size.width()));
}

PriceRange NativeCandlestickChart::levelReachFor(QSizeF size) const {
  return ChartWindow{spacing(), series_->rightOffset(), inputs_.digits}.levelReachOf(visibleCandles(size.width()));
}

std::span<const ForexPosition> NativeCandlestickChart::positions() const {
  return {inputs_.positions.constData(), size_t(inputs_.positions.size())};
}

void NativeCandlestickChart::loadOlder() {
  runDetached(series_->loadOlder());
}

void NativeCandlestickChart::pickSymbol() {
  if (inputs_.onPickSymbol) inputs_.onPickSymbol();
}

void NativeCandlestickChart::closePosition(const ForexPosition& position) {
  if (inputs_.onClosePosition) inputs_.onClosePosition(position);
}

void NativeCandlestickChart::confirmLevel(const DraggedLevel<ForexPosition>& level, std::optional<PriceRange> drawnIn) {
  runDetached(confirmLevelChange(level, drawnIn));
}

// The level is taken by value because the coroutine still needs it after the answer, when the
// caller's reference may no longer be valid.
QCoro::Task<void> NativeCandlestickChart::confirmLevelChange(DraggedLevel<ForexPosition> level,
                                                             std::optional<PriceRange> drawnIn) {
  QPointer<NativeCandlestickChart> self(this);
  const bool stopLoss = level.kind == LevelKind::stopLoss;
  const int decimals = std::clamp(inputs_.digits, 0, 10);
  ConfirmOptions options;
  options.title = stopLoss ? QStringLiteral("Update stop loss?") : QStringLiteral("Update take profit?");
  options.message = level.position.symbol + QLatin1Char(' ') + level.position.side + QLatin1Char('\n') +
                    QString::number(level.price, 'f', decimals);
  options.confirmLabel = QStringLiteral("Confirm");
  // The line stays where it was dropped while the question is open.
  confirmingLevel_ = level;
  // Kept with the level so that heldRange goes on giving the frame the scale the line was dropped
  // in, instead of one worked out afresh.
  confirmingRange_ = drawnIn;
  update();
  const bool confirmed = co_await ConfirmDialog::ask(this, options);
  if (!self) co_return;
  // Cleared whatever the answer, so the next frame draws from the stored positions and its own
  // price range again.
  confirmingLevel_.reset();
  confirmingRange_.reset();
  if (confirmed && inputs_.onModifyPosition) {
    const ForexPosition& p = level.position;
    // Both prices are passed each time: the moved one takes the dropped price, the other keeps the
    // position's stored value. Moving a stop loss thus hands over the existing take profit
    // unchanged, set or not.
    inputs_.onModifyPosition(p, stopLoss ? std::optional<double>(level.price) : p.stopLossPrice,
                             stopLoss ? p.takeProfitPrice : std::optional<double>(level.price));
  }
  // Unconfirmed, the line returns to its stored price.
  update();
}

// A drag in progress comes before a level waiting for its answer. The pointer leads into the
// gesture state or confirmingLevel_ and holds only until that state changes.
const DraggedLevel<ForexPosition>* NativeCandlestickChart::shownLevel() const {
  if (const auto& dragged = gestures_->state().draggedLevel) return &*dragged;
  return confirmingLevel_ ? &*confirmingLevel_ : nullptr;
}

std::optional<PriceRange> NativeCandlestickChart::heldRange() const {
  const ChartViewState& view = gestures_->state();
  // Follows the same precedence as shownLevel, so level and range belong together: a drag without
  // a range gives none, rather than borrowing the range of the waiting level.
  if (view.draggedLevel) return view.levelRange;
  return confirmingLevel_ ? confirmingRange_ : std::nullopt;
}

void NativeCandlestickChart::viewChanged() {
  syncOverlays();
  update();
}

void NativeCandlestickChart::syncOverlays() {
  const ChartViewState& view = gestures_->state();
  Mt5RadialWheel* wheel = wheelLayer_->wheel();
  wheel->setCurrent(series_->interval());
  wheel->setCrosshairOn(view.crosshairMode);
  wheel->setHasIndicators(!activeIndicatorIds_.isEmpty());
  if (view.radialMenuOpen != wheelLayer_->isVisible()) {
    wheelLayer_->setVisible(view.radialMenuOpen);
    // Raised above its siblings, so that the chips and the state panel do not cover the open
    // wheel.
    if (view.radialMenuOpen) wheelLayer_->raise();
  }
}

void NativeCandlestickChart::resizeEvent(QResizeEvent*) {
  static_assert(ChartIndicatorChipRow::kHeight == int(ChartGeometry::kChipRowHeight));
  // Leaves 6 pixels on the left and 68 on the right: a chart 400 wide gives a row of 326. Below 74
  // the width stops at 0 instead of going negative.
  chipRow_->setGeometry(6, int(ChartGeometry::kChipRowTop), std::max(width() - 6 - 68, 0),
                        ChartIndicatorChipRow::kHeight);
  wheelLayer_->setGeometry(rect());
}

void NativeCandlestickChart::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    event->ignore();
    return;
  }
  // Must run before pressed_ is set again, or this new press would look like the unreleased one.
  endUnreleasedDrag();
  pressed_ = true;
  dragging_ = false;
  pressPos_ = event->position();
}

void NativeCandlestickChart::endUnreleasedDrag() {
  // Still pressed at a new press: the last release went elsewhere, so that drag
  // ends here, and a level it held goes back to the position's own.
  if (std::exchange(pressed_, false) && std::exchange(dragging_, false)) gestures_->cancelScale();
}

void NativeCandlestickChart::mouseMoveEvent(QMouseEvent* event) {
  if (!pressed_ || pinching_) return;
  if (!dragging_) {
    if ((event->position() - pressPos_).manhattanLength() < QApplication::startDragDistance()) return;
    dragging_ = true;
    // Starts at the press position, not where the pointer crossed the drag distance, so the
    // gesture acts on what was under the press.
    gestures_->scaleStart(pressPos_, 1);
  }
  gestures_->scaleUpdate(event->position(), 1, 1);
}

void NativeCandlestickChart::mouseReleaseEvent(QMouseEvent* event) {
  // A release without a press recorded here is ignored, so it cannot count as a tap.
  if (event->button() != Qt::LeftButton || !std::exchange(pressed_, false)) return;
  if (std::exchange(dragging_, false)) {
    gestures_->scaleEnd();
  } else if (!std::exchange(afterDoubleClick_, false)) {
    gestures_->tap(event->position());
  }
}

// Qt sends the second press of a double click here instead of to mousePressEvent, so the press
// state has to be set up here as well.
void NativeCandlestickChart::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // The second press of a double click: its release is no tap.
  endUnreleasedDrag();
  pressed_ = true;
  dragging_ = false;
  afterDoubleClick_ = true;
  pressPos_ = event->position();
  gestures_->doubleTap();
}

// A usual wheel notch is 120 units, so dividing by 120 gives notches: 240 becomes 2, and a fine
// touchpad step of 30 becomes 0.25. Without Shift, a vertical delta zooms and a purely sideways
// one pans.
void NativeCandlestickChart::wheelEvent(QWheelEvent* event) {
  const QPoint delta = event->angleDelta();
  if (event->modifiers() & Qt::ShiftModifier) {
    // Some platforms turn a Shift + wheel into a sideways one.
    gestures_->wheelPan((delta.y() != 0 ? delta.y() : delta.x()) / 120.0);
  } else if (delta.y() != 0) {
    gestures_->wheelZoom(delta.y() / 120.0);
  } else {
    gestures_->wheelPan(delta.x() / 120.0);
  }
  event->accept();
}

bool NativeCandlestickChart::event(QEvent* event) {
  if (event->type() == QEvent::Gesture) {
    auto* gesture = static_cast<QGestureEvent*>(event);
    if (auto* pinch = static_cast<QPinchGesture*>(gesture->gesture(Qt::PinchGesture))) {
      // Brought into the chart's own coordinates, which the mouse positions passed to the same
      // gestures already use.
      const QPointF centre = mapFromGlobal(pinch->centerPoint());
      switch (pinch->state()) {
        case Qt::GestureStarted:
          // While this is set, mouseMoveEvent does nothing, so mouse moves during a pinch cannot
          // feed a one-pointer drag into the same gesture.
          pinching_ = true;
          gestures_->scaleStart(centre, 2);
          break;
        case Qt::GestureUpdated:
          gestures_->scaleUpdate(centre, pinch->totalScaleFactor(), 2);
          break;
        default:
          // Finished and cancelled both end up here; the exchange makes sure scaleEnd answers a
          // start and runs once for it.
          if (std::exchange(pinching_, false)) gestures_->scaleEnd();
          break;
      }
      gesture->accept(pinch);
      return true;
    }
  }
  if (event->type() == QEvent::NativeGesture) {
    auto* native = static_cast<QNativeGestureEvent*>(event);
    if (native->gestureType() == Qt::ZoomNativeGesture) {
      if (!pinching_) {
        // The first zoom step opens the gesture, as no separate begin event is handled.
        pinching_ = true;
        nativeScale_ = 1;
        gestures_->scaleStart(native->position(), 2);
      }
      // Each native event carries only its own change, while scaleUpdate is given the total since
      // the start, as with the pinch: two steps of 0.1 make 1.21.
      nativeScale_ *= 1 + native->value();
      gestures_->scaleUpdate(native->position(), nativeScale_, 2);
      return true;
    }
    // An end with no zoom open is left to QWidget::event below.
    if (native->gestureType() == Qt::EndNativeGesture && std::exchange(pinching_, false)) {
      gestures_->scaleEnd();
      return true;
    }
  }
  return QWidget::event(event);
}

int NativeCandlestickChart::activeSubpaneCount() const {
  int count = 0;
  for (const QString& id : activeIndicatorIds_) {
    const ChartIndicatorSpec* spec = ChartIndicatorCatalog::byId(id);
    // Ids the catalogue does not know have no pane and are not counted.
    if (spec && spec->pane == ChartIndicatorPane::subpane) ++count;
  }
  return std::min(count, ChartGeometry::kMaxSubpanes);
}

// Having candles is not enough: while the series loads or holds an error, paintEvent fills just
// the background and leaves the place to the spinner or the panel.
bool NativeCandlestickChart::isShowingChart() const {
  return !series_->isLoading() && !series_->error() && !series_->candles().isEmpty();
}

void NativeCandlestickChart::syncPlaceholder() {
  spinner_->setVisible(series_->isLoading());
  // Loading is tested first, so an earlier error or empty result does not show beside the spinner
  // during a retry.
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
  // All three must hold for the short way: the same load, the same first candle and no fewer
  // candles. A different first time means the indexes have shifted, and the whole buffer is copied
  // again.
  if (syncedGeneration_ == series_->loadGeneration() && sameStart && count >= candleInputs_.size()) {
    // Starts at the last candle already held, which may have changed since. Going from 500 to 501
    // candles rewrites index 499 and fills 500.
    const size_t from = candleInputs_.size() - 1;
    candleInputs_.resize(count);
    for (size_t i = from; i < count; ++i) candleInputs_[i] = toInput(candles[qsizetype(i)]);
    return;
  }
  candleInputs_.resize(count);
  for (size_t i = 0; i < count; ++i) candleInputs_[i] = toInput(candles[qsizetype(i)]);
  syncedGeneration_ = series_->loadGeneration();
}

// Computes the active studies for the visible candles from start up to but not including end, then
// sorts them into overlays and sub-panes. The lists are cleared first, so an early return leaves
// no study from the last frame.
void NativeCandlestickChart::computeStudies(qsizetype start, qsizetype end) {
  cutPlots_.clear();
  studyPlots_.clear();
  overlays_.clear();
  subpanes_.clear();
  if (candleInputs_.empty() || activeIndicatorIds_.isEmpty() || start >= end) return;
  // Studies need earlier candles to settle, so up to 220 before the first visible one are
  // included: start 300 gives 80, start 100 gives 0.
  const qsizetype warm = std::max<qsizetype>(start - kWarmUpCandles, 0);
  const ChartCandles window(candleInputs_.data() + warm, size_t(end - warm));
  const std::span<const QString> ids(activeIndicatorIds_.constData(), size_t(activeIndicatorIds_.size()));
  // The engine's values are views valid until its next compute; cutting them to
  // the visible candles shares the same buffers.
  for (const ChartIndicatorStudy& study : engine_.compute(window, ids)) {
    // Stores a position and a count instead of a span, because cutPlots_ may still move its
    // storage while it grows. The spans are made in the second loop, once it is complete.
    studyPlots_.push_back({study.spec, cutPlots_.size(), study.plots.size()});
    for (const ChartIndicatorPlot& plot : study.plots) {
      ChartIndicatorPlot& cut = cutPlots_.emplace_back(plot);
      // Drops the warm-up part: with start 300 and end 400 the engine saw 320 candles, and
      // mid(220, 100) keeps the visible ones. A plot with fewer values than candles is passed on
      // whole.
      if (plot.values.size() >= end - warm) cut.values = plot.values.mid(start - warm, end - start);
    }
  }
  for (const StudyPlots& s : studyPlots_) {
    const ChartStudyView view{s.spec, std::span<const ChartIndicatorPlot>(cutPlots_.data() + s.first, s.count)};
    if (s.spec->pane == ChartIndicatorPane::overlay) {
      // Sub-pane studies beyond the limit are left out of the frame; overlays have no such limit.
      overlays_.push_back(view);
    } else if (subpanes_.size() < size_t(ChartGeometry::kMaxSubpanes)) {
      subpanes_.push_back(view);
    }
  }
}

void NativeCandlestickChart::buildFrame(QSizeF size) {
  // Remembered because renderFrame draws at this size and the gestures read it through lastSize.
  lastSize_ = size;
  // Has to come before computeStudies, which indexes this buffer with bounds taken from the
  // series' list.
  syncCandleInputs();
  const CandleList& candles = series_->candles();
  const ChartViewState& view = gestures_->state();
  const DraggedLevel<ForexPosition>* level = shownLevel();
  const std::optional<double> draggedPrice = level ? std::optional<double>(level->price) : std::nullopt;
  const ChartWindow window{view.spacing, series_->rightOffset(), inputs_.digits, draggedPrice};
  const auto [start, end] = window.visibleBounds(candles.size(), size.width());
  const std::span<const Candle> visible(candles.constData() + start, size_t(end - start));
  computeStudies(start, end);

  ChartPaintInput& in = paintInput_;
  // The candles, positions and orders are spans into the series and inputs_, not copies, so they
  // describe this frame only until those lists change.
  in.candles = visible;
  in.positions = std::span<const ForexPosition>(inputs_.positions.constData(), size_t(inputs_.positions.size()));
  in.entryLabels = entryLabels_;
  in.orders = std::span<const ForexOrder>(inputs_.orders.constData(), size_t(inputs_.orders.size()));
  in.draggedLevel = level;
  in.digits = inputs_.digits;
  in.spacing = view.spacing;
  // A held range wins over the computed one, so the scale does not shift under a level while it is
  // dragged or waiting for its answer.
  in.range = heldRange().value_or(window.priceRangeOf(visible));
  in.crosshair = view.crosshairPoint;
  in.intervalMs = series_->interval().durationMs;
  in.overlays = overlays_;
  in.subpanes = subpanes_;
  // Read on each frame, so a theme change shows with the next paint.
  in.colors = ChartColors::from(GlobalThemeExtensions(this).theme());
  in.symbol = inputs_.symbol;
  in.intervalLabel = series_->interval().label;
  in.subtitle = inputs_.subtitle;
  in.marketClosed = inputs_.marketClosed;

  texts_.beginFrame();
  ChartPainter(texts_, scene_).layout(in, size);
}

QColor NativeCandlestickChart::background() const {
  return GlobalThemeExtensions(this).isDarkMode() ? QColor::fromRgba(ChartColors::kDarkBackground) : QColor(Qt::white);
}

// Draws the scene and size left by the last buildFrame, so that must have run first.
void NativeCandlestickChart::renderFrame(QPainter& painter) {
  renderer_.renderLayered(painter, scene_, background(), lastSize_.toSize());
}

void NativeCandlestickChart::paintEvent(QPaintEvent*) {
  ++paints_;
  QPainter painter(this);
  if (!isShowingChart()) {
    // With the opaque attribute set nothing else clears the old chart, so the whole area is filled
    // before leaving.
    painter.fillRect(rect(), background());
    return;
  }
  buildFrame(QSizeF(size()));
  renderFrame(painter);
}

}  // namespace qv
