#pragma once
// The chart tab's candlestick chart: owns the candle series and the indicator
// engine, turns the page's inputs into loads and live ticks, and on every frame
// builds the visible window, its price range and the active studies and hands
// them to the painter. A state change asks for one repaint (update()), however
// many come before the next frame; live ticks reach the series only through its
// 32 ms merge, and studies are computed when a frame is built, never per tick.

#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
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
#include "features/forex/data/models/forex_order.h"
#include "features/forex/data/models/forex_position.h"
#include "features/forex/data/models/forex_price_tick.h"

class QPainter;

namespace qv {

class ChartStatePanel;
class CircularProgressIndicator;
class PreferencesStore;

// What the chart page hands the chart on every build.
struct NativeCandlestickChartInputs {
  QString symbol;
  int digits = 5;
  CandleSeries::FetchHistory fetchHistory;
  // The newest tick of the symbol; another object is another tick.
  std::shared_ptr<const ForexPriceTick> tick;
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

class NativeCandlestickChart : public QWidget {
  Q_OBJECT
 public:
  static constexpr double kDefaultSpacing = 6.5;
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

  // View state the gestures drive.
  std::optional<QPointF> crosshairPoint() const { return crosshairPoint_; }
  void setCrosshairPoint(std::optional<QPointF> point);
  double spacing() const { return spacing_; }
  void setSpacing(double spacing);
  const std::optional<DraggedLevel<ForexPosition>>& draggedLevel() const { return draggedLevel_; }
  void setDraggedLevel(std::optional<DraggedLevel<ForexPosition>> level);
  QSizeF lastSize() const { return lastSize_; }

  CandleSeries& series() { return *series_; }
  const CandleSeries& series() const { return *series_; }
  // Sub-pane ids among the active ones that the catalogue knows, at most 3.
  int activeSubpaneCount() const;

  // One frame: the visible window, its range and studies, laid out into scene().
  void buildFrame(QSizeF size);
  // Draws the last built frame.
  void renderFrame(QPainter& painter);
  const ChartScene& scene() const { return scene_; }
  ChartTextCache& textCache() { return texts_; }
  const ChartPaintInput& lastInput() const { return paintInput_; }
  int paintCount() const { return paints_; }
  // The placeholder shown instead of the chart (loading, error, empty), if any.
  const ChartStatePanel* statePanel() const { return statePanel_; }
  bool isShowingChart() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void loadInitial();
  void syncPlaceholder();
  void syncCandleInputs();
  void computeStudies(qsizetype start, qsizetype end);

  NativeCandlestickChartInputs inputs_;
  PreferencesStore& preferences_;
  CandleSeries* series_ = nullptr;
  QStringList activeIndicatorIds_;
  double spacing_ = kDefaultSpacing;
  std::optional<QPointF> crosshairPoint_;
  std::optional<DraggedLevel<ForexPosition>> draggedLevel_;
  QSizeF lastSize_;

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
};

}  // namespace qv
