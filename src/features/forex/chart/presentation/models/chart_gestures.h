#pragma once
// The chart's pointer gestures without widgets: one scale gesture (start,
// update, end) carries pans, pinches, crosshair moves and level drags; taps and
// double taps, the wheel's zoom and pan, and the tools of the chart page's state
// handle change the same view state. The chart widget maps its input events onto
// these calls and implements ChartGestureHost for what lives elsewhere (the
// series' right offset, the positions, the price range of a size).

#include <QPointF>
#include <QSizeF>
#include <memory>
#include <optional>
#include <span>

#include "core/time/clock.h"
#include "features/forex/chart/domain/chart_view_records.h"
#include "features/forex/chart/presentation/models/chart_hit_tests.h"
#include "features/forex/data/models/forex_position.h"

namespace qv {

class ChartGestureHost {
 public:
  virtual ~ChartGestureHost() = default;
  // The chart area at the last build, 0 × 0 before the first one.
  virtual QSizeF lastSize() const = 0;
  // The visible price range of an area of that size, with the level being dragged.
  virtual PriceRange priceRangeFor(QSizeF size) const = 0;
  // The prices a dragged level may reach in an area of that size.
  virtual PriceRange levelReachFor(QSizeF size) const = 0;
  virtual int subpaneCount() const = 0;
  virtual std::span<const ForexPosition> positions() const = 0;
  virtual int digits() const = 0;
  virtual qsizetype candleCount() const = 0;
  virtual double rightOffset() const = 0;
  virtual void setRightOffset(double offset) = 0;
  // Prepends an older page; the series itself lets one run at a time.
  virtual void loadOlder() = 0;
  virtual void pickSymbol() = 0;
  virtual void closePosition(const ForexPosition& position) = 0;
  // A level drag ended: ask before changing the position. `drawnIn`: the price
  // range the level was last drawn in, if the drag held one.
  virtual void confirmLevel(const DraggedLevel<ForexPosition>& level, std::optional<PriceRange> drawnIn) = 0;
  // The view state changed: rebuild.
  virtual void viewChanged() = 0;
};

struct ChartViewState {
  double spacing = 6.5;
  bool crosshairMode = false;
  std::optional<QPointF> crosshairPoint;
  bool radialMenuOpen = false;
  std::optional<DraggedLevel<ForexPosition>> draggedLevel;
  // The price range the dragged level is drawn in: the one the pointer is read
  // in, so the line and its tag stay under the pointer, stretched while the
  // pointer is past the edge of the lines' band so the line stays drawn there.
  std::optional<PriceRange> levelRange;
};

class ChartGestures {
 public:
  static constexpr double kDefaultSpacing = 6.5;
  static constexpr double kMinSpacing = 3;
  static constexpr double kMaxSpacing = 24;
  // The pan stops this many candles before the oldest one.
  static constexpr qsizetype kOldestKept = 4;
  // An older page loads once fewer candles than this share of the view lie left
  // of the window, so the page lands before blank shows at the left edge.
  static constexpr double kOlderPageShare = 0.5;
  // One notch of the mouse wheel scales the spacing by this factor, or pans this far.
  static constexpr double kWheelZoomStep = 1.15;
  static constexpr double kWheelPanPixels = 48;
  static constexpr double kCrosshairShare = 0.42;

  // `doubleTapMs`: how long a single tap waits for a second one.
  ChartGestures(ChartGestureHost& host, Clock& clock, qint64 doubleTapMs);
  ~ChartGestures();

  const ChartViewState& state() const { return state_; }
  ChartHitArea hitArea() const;

  // The scale gesture, in the area's coordinates. `pointers`: 1 for a drag, 2
  // or more for a pinch; `scale` is the pinch's factor since its start.
  void scaleStart(QPointF focal, int pointers);
  void scaleUpdate(QPointF focal, double scale, int pointers);
  void scaleEnd();
  // A gesture whose end never came (its release went elsewhere): a level it was
  // dragging is let go without a question, its line back at the stored price.
  void cancelScale();
  bool isScaling() const { return scaling_; }

  // A tap waits for a possible second one; the double tap cancels it.
  void tap(QPointF point);
  void doubleTap();
  bool hasPendingTap() const { return pendingTap_.has_value(); }
  // The tap's action at once (header, entry line, crosshair, wheel).
  void tapUp(QPointF point);

  // Wheel notches (positive away from the user): zoom in or out, or pan.
  void wheelZoom(double notches);
  void wheelPan(double notches);

  // The chart page's tools.
  void toggleCrosshair();
  void toggleRadialMenu() { setRadialMenuOpen(!state_.radialMenuOpen); }
  void setRadialMenuOpen(bool open);
  // The wheel's reset: newest candles at the default spacing, the wheel closed.
  void resetView();

  // Direct setters for the chart's owner; each rebuilds.
  void setSpacing(double spacing);
  void setCrosshairPoint(std::optional<QPointF> point);
  void setDraggedLevel(std::optional<DraggedLevel<ForexPosition>> level);
  // A first load clears the point without a rebuild of its own.
  void clearCrosshairPoint() { state_.crosshairPoint.reset(); }

 private:
  void panBy(double dx);
  // Ends a level drag, if one is under way, and says whether there was one.
  bool dropLevelDrag();
  // Asks for the older page when the window's left edge nears the oldest candle.
  void loadOlderNearTheLeftEdge();

  ChartGestureHost& host_;
  qint64 doubleTapMs_;
  ChartViewState state_;
  bool scaling_ = false;
  double scaleStartSpacing_ = kDefaultSpacing;
  double scaleStartOffset_ = 0;
  QPointF lastFocal_;
  QPointF startFocal_;
  // The level a one-pointer press lies on, until the first move takes it or pans.
  std::optional<DraggedLevel<ForexPosition>> levelUnderPress_;
  // The range a level drag reads the pointer in, from its first move to its end:
  // one scale for the whole drag, so the level moves with the pointer one way only.
  std::optional<PriceRange> dragScale_;
  std::optional<QPointF> pendingTap_;
  std::unique_ptr<ClockTimer> tapTimer_;
};

}  // namespace qv
