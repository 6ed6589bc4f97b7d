#pragma once
// The chart tab's candlestick chart: owns the candle series and the indicator
// engine, turns the page's inputs into loads and live ticks, and on every frame
// builds the visible window, its price range and the active studies and hands
// them to the painter. A state change asks for one repaint (update()), however
// many come before the next frame; live ticks reach the series only through its
// 32 ms merge, and studies are computed when a frame is built, never per tick.

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "core/time/clock.h"
#include "features/forex/chart/data/candle_series.h"
#include "features/forex/chart/data/chart_history_cache.h"
#include "features/forex/chart/domain/chart_view_records.h"
#include "features/forex/chart/domain/indicators/chart_candle_input.h"
#include "features/forex/chart/domain/indicators/indicator_engine.h"
#include "features/forex/chart/presentation/chart_painter.h"
#include "features/forex/chart/presentation/chart_scene.h"
#include "features/forex/chart/presentation/chart_scene_renderer.h"
#include "features/forex/chart/presentation/chart_text_cache.h"
#include "features/forex/chart/presentation/models/chart_gestures.h"
#include "features/forex/data/models/forex_order.h"
#include "features/forex/data/models/forex_position.h"
#include "features/forex/data/models/forex_price_tick.h"

class QPainter;

namespace qv {

class ChartIndicatorChipRow;
class ChartStatePanel;
class CircularProgressIndicator;
class PreferencesStore;
class RadialWheelLayer;

// What the chart page hands the chart on every build.
struct NativeCandlestickChartInputs {
  QString symbol;
  int digits = 5;
  CandleSeries::FetchHistory fetchHistory;
  // The newest tick of the symbol; another object is another tick.
  std::shared_ptr<const ForexPriceTick> tick;
  // The owner hands ticks at most once per frame (the page's frame coalescer):
  // each is merged at once, not after the series' own 32 ms window, so a tick
  // waits for one coalescing step on its way to the screen instead of two.
  bool ticksOncePerFrame = false;
  QList<ForexPosition> positions;
  QList<ForexOrder> orders;
  std::function<void(const ForexPosition&, std::optional<double> stopLoss, std::optional<double> takeProfit)>
      onModifyPosition;
  std::function<void(const ForexPosition&)> onClosePosition;
  std::function<void()> onPickSymbol;
  QString subtitle;
  bool marketClosed = false;
  QString interval;  // the session's request string, e.g. "15m"
  std::function<void(const QString&)> onIntervalChanged;
};

// Input: a mouse drag is the one-pointer scale gesture (it starts after the
// platform's drag distance, so a click stays a tap), a pinch (two touch points
// or the touchpad's zoom) the two-pointer one; the wheel zooms and Shift + wheel
// pans. A tap waits the double-click interval on the chart's clock, so a double
// click resets the view without toggling the wheel first.
class NativeCandlestickChart : public QWidget, private ChartGestureHost {
  Q_OBJECT
 public:
  static constexpr double kDefaultSpacing = ChartGestures::kDefaultSpacing;
  static constexpr qsizetype kWarmUpCandles = 220;

  NativeCandlestickChart(NativeCandlestickChartInputs inputs, PreferencesStore& preferences,
                         Clock& clock = Clock::system(), ChartHistoryCache& cache = ChartHistoryCache::shared(),
                         QWidget* parent = nullptr);
  ~NativeCandlestickChart() override;

  // New inputs, in the order the chart reacts to them: another symbol loads
  // afresh; else an interval text naming another timeframe switches to it and
  // loads; else a new tick object is queued for the next merge.
  void setInputs(NativeCandlestickChartInputs inputs);
  const NativeCandlestickChartInputs& inputs() const { return inputs_; }

  // What the chart page reads.
  QString currentIntervalLabel() const { return series_->interval().label; }
  const QStringList& activeIndicatorIds() const { return activeIndicatorIds_; }
  void setActiveIndicatorIds(QStringList ids);

  // The chart page's handle: the app-bar tools and what they read.
  void toggleCrosshair() { gestures_->toggleCrosshair(); }
  void toggleRadialMenu() { gestures_->toggleRadialMenu(); }
  // Opens the picker for the active set; a returned set replaces it and is saved.
  QCoro::Task<void> openIndicatorPicker();
  bool crosshairMode() const { return gestures_->state().crosshairMode; }
  bool radialMenuOpen() const { return gestures_->state().radialMenuOpen; }
  // Removes a study (its chip's tap) and saves the rest.
  void removeIndicator(const QString& id);
  // Another timeframe: switch, close the wheel, tell the page, load; the current
  // one only closes the wheel.
  void changeInterval(const ForexChartInterval& interval);

  // View state the gestures drive.
  ChartGestures& gestures() { return *gestures_; }
  std::optional<QPointF> crosshairPoint() const { return gestures_->state().crosshairPoint; }
  void setCrosshairPoint(std::optional<QPointF> point) { gestures_->setCrosshairPoint(point); }
  double spacing() const { return gestures_->state().spacing; }
  void setSpacing(double spacing) { gestures_->setSpacing(spacing); }
  const std::optional<DraggedLevel<ForexPosition>>& draggedLevel() const { return gestures_->state().draggedLevel; }
  void setDraggedLevel(std::optional<DraggedLevel<ForexPosition>> level) {
    gestures_->setDraggedLevel(std::move(level));
  }
  // A released level waiting for the user's answer; drawn where it was dropped.
  const std::optional<DraggedLevel<ForexPosition>>& confirmingLevel() const { return confirmingLevel_; }
  QSizeF lastSize() const override { return lastSize_; }
  ChartIndicatorChipRow* chipRow() const { return chipRow_; }
  RadialWheelLayer* wheelLayer() const { return wheelLayer_; }

  CandleSeries& series() { return *series_; }
  const CandleSeries& series() const { return *series_; }
  // Sub-pane ids among the active ones that the catalogue knows, at most 3.
  int activeSubpaneCount() const;

  // One frame: the visible window, its range and studies, laid out into scene().
  void buildFrame(QSizeF size);
  // Paints the last built frame over the whole chart, its background included.
  void renderFrame(QPainter& painter);
  // Times the grids, candles and studies were drawn afresh (not copied from the last frame).
  int baseRenderCount() const { return renderer_.baseRenders(); }
  const ChartScene& scene() const { return scene_; }
  ChartTextCache& textCache() { return texts_; }
  const ChartPaintInput& lastInput() const { return paintInput_; }
  int paintCount() const { return paints_; }
  // The placeholder shown instead of the chart (loading, error, empty), if any.
  const ChartStatePanel* statePanel() const { return statePanel_; }
  bool isShowingChart() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  bool event(QEvent* event) override;

 private:
  // What the gestures read and ask of the chart.
  PriceRange priceRangeFor(QSizeF size) const override;
  PriceRange levelReachFor(QSizeF size) const override;
  int subpaneCount() const override { return activeSubpaneCount(); }
  std::span<const ForexPosition> positions() const override;
  int digits() const override { return inputs_.digits; }
  qsizetype candleCount() const override { return series_->candles().size(); }
  double rightOffset() const override { return series_->rightOffset(); }
  void setRightOffset(double offset) override { series_->setRightOffset(offset); }
  void loadOlder() override;
  void pickSymbol() override;
  void closePosition(const ForexPosition& position) override;
  void confirmLevel(const DraggedLevel<ForexPosition>& level, std::optional<PriceRange> drawnIn) override;
  void viewChanged() override;

  QColor background() const;
  // A press before the last one's release: that drag ends without a question.
  void endUnreleasedDrag();
  std::span<const Candle> visibleCandles(double width) const;
  QCoro::Task<void> confirmLevelChange(DraggedLevel<ForexPosition> level, std::optional<PriceRange> drawnIn);
  void syncOverlays();
  const DraggedLevel<ForexPosition>* shownLevel() const;
  // The range a dragged or released level holds the frame in, if any.
  std::optional<PriceRange> heldRange() const;
  void loadInitial();
  void syncPlaceholder();
  void syncCandleInputs();
  // The positions' entry labels: once per new set of inputs, not per paint.
  void syncEntryLabels();
  void computeStudies(qsizetype start, qsizetype end);

  NativeCandlestickChartInputs inputs_;
  std::vector<QString> entryLabels_;  // one per input position
  PreferencesStore& preferences_;
  CandleSeries* series_ = nullptr;
  QStringList activeIndicatorIds_;
  std::unique_ptr<ChartGestures> gestures_;
  std::optional<DraggedLevel<ForexPosition>> confirmingLevel_;
  std::optional<PriceRange> confirmingRange_;
  QSizeF lastSize_;
  // The mouse: a press becomes a drag past the start distance, else a tap.
  QPointF pressPos_;
  bool pressed_ = false;
  bool dragging_ = false;
  bool afterDoubleClick_ = false;
  bool pinching_ = false;
  double nativeScale_ = 1;

  // The engine reads the candles from this buffer, kept beside the series and
  // brought up to date in place when a frame is built.
  std::vector<ChartCandleInput> candleInputs_;
  int syncedGeneration_ = -1;
  IndicatorEngine engine_;
  struct StudyPlots {
    const ChartIndicatorSpec* spec;
    size_t first;
    size_t count;
  };
  std::vector<ChartIndicatorPlot> cutPlots_;
  std::vector<StudyPlots> studyPlots_;
  std::vector<ChartStudyView> overlays_;
  std::vector<ChartStudyView> subpanes_;

  ChartPaintInput paintInput_;
  ChartTextCache texts_;
  ChartScene scene_;
  ChartSceneRenderer renderer_;
  int paints_ = 0;

  CircularProgressIndicator* spinner_ = nullptr;
  ChartStatePanel* statePanel_ = nullptr;
  ChartIndicatorChipRow* chipRow_ = nullptr;
  RadialWheelLayer* wheelLayer_ = nullptr;
};

}  // namespace qv
