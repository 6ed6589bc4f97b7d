/*
 * Turns pointer and wheel input into changes of one view state and tells the host to rebuild. The
 * first move of a one-pointer gesture settles whether it drags a price level; otherwise updates
 * pinch, move the crosshair or pan. Spacing is kept here while the right offset lives in the host,
 * so zooming and panning work on both. A single tap waits on a timer so that a double tap can take
 * its place. Position changes are handed to the host rather than made here.
 */
#include "features/forex/chart/presentation/models/chart_gestures.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "features/forex/chart/domain/chart_geometry.h"
#include "features/forex/chart/domain/chart_window.h"

namespace qv {

ChartGestures::ChartGestures(ChartGestureHost& host, Clock& clock, qint64 doubleTapMs)
    : host_(host), doubleTapMs_(doubleTapMs), tapTimer_(clock.createTimer()) {
  // The timer is also the connection's context, so the callback ends with the timer this object
  // owns. The pending point is emptied before tapUp() runs, so host callbacks see no tap waiting.
  QObject::connect(tapTimer_.get(), &ClockTimer::timeout, tapTimer_.get(), [this] {
    if (const auto point = std::exchange(pendingTap_, std::nullopt)) tapUp(*point);
  });
}

ChartGestures::~ChartGestures() = default;

ChartHitArea ChartGestures::hitArea() const {
  const QSizeF size = host_.lastSize();
  // Written as negations so that NaN fails too. The empty area returned makes the level and
  // position searches find nothing.
  if (!(size.width() > 0) || !(size.height() > 0)) return {};
  return {size, host_.priceRangeFor(size), host_.subpaneCount()};
}

void ChartGestures::scaleStart(QPointF focal, int pointers) {
  // A drag that never ended is not this gesture's to move on.
  if (dropLevelDrag()) host_.viewChanged();
  scaling_ = true;
  scaleStartSpacing_ = state_.spacing;
  scaleStartOffset_ = host_.rightOffset();
  lastFocal_ = focal;
  startFocal_ = focal;
  if (pointers != 1) return;
  // Just remembers the level; it is not grabbed until scaleUpdate() sees which way the pointer
  // moves. A press that never moves leaves it alone.
  levelUnderPress_ = hitArea().levelNear(host_.positions(), focal);
  if (state_.crosshairMode) state_.crosshairPoint = focal;
}

void ChartGestures::scaleUpdate(QPointF focal, double scale, int pointers) {
  const double dx = focal.x() - lastFocal_.x();
  lastFocal_ = focal;
  // The first move decides: up or down takes the level pressed on, sideways pans.
  if (levelUnderPress_ && focal != startFocal_) {
    auto level = std::exchange(levelUnderPress_, std::nullopt);
    const QPointF moved = focal - startFocal_;
    // Ties go to the level: a first move of (4, 4) drags it, one of (5, 4) does not. The candidate
    // is used up either way, so a later vertical move in the same gesture cannot grab it.
    if (pointers == 1 && std::abs(moved.y()) >= std::abs(moved.x())) state_.draggedLevel = std::move(level);
  }
  if (state_.draggedLevel) {
    const QSizeF size = host_.lastSize();
    const ChartGeometry geometry(size, host_.subpaneCount());
    // Read in the range the drag began in (widened for the level when near): in
    // a range widened anew at each move, a level past the pane's edge would run
    // away with every move and snap back once too far to widen the range.
    if (!dragScale_) dragScale_ = host_.priceRangeFor(size);
    const PriceRange& scale = *dragScale_;
    // Past the edge the level goes on with the pointer at the same scale, as far
    // as a dragged level widens the range, and its line stays drawn at the edge.
    const PriceRange reach = host_.levelReachFor(size);
    // The limits are the wider of both ranges on each side. With a scale of 1.10 to 1.12 and a
    // reach of 1.09 to 1.13, a pointer at 1.14 gives 1.13.
    const double price =
        snapPrice(host_.digits(), std::clamp(geometry.yToPriceBeyond(focal.y(), scale), std::min(scale.low, reach.low),
                                             std::max(scale.high, reach.high)));
    state_.draggedLevel = state_.draggedLevel->copyWith(price);
    // Stretched from the fixed drag scale, not from the last stretched range, so the stretch does
    // not build up from move to move.
    state_.levelRange = geometry.stretchedToDraw(price, scale);
    state_.crosshairPoint = QPointF(focal.x(), geometry.clampToLevelLines(focal.y()));
  } else if (pointers >= 2) {
    // `scale` counts from the gesture's start, so it multiplies the starting spacing: 6.5 at scale
    // 2 gives 13, and at scale 5 the 32.5 is held at 24.
    state_.spacing = std::clamp(scaleStartSpacing_ * scale, kMinSpacing, kMaxSpacing);
    // A pinch keeps the offset it began with, so sideways drift of the fingers does not pan.
    host_.setRightOffset(scaleStartOffset_);
    host_.viewChanged();
    loadOlderNearTheLeftEdge();
    return;
  } else if (state_.crosshairMode) {
    state_.crosshairPoint = focal;
  } else {
    panBy(dx);
    return;  // panBy rebuilds
  }
  host_.viewChanged();
}

void ChartGestures::panBy(double dx) {
  const qsizetype count = host_.candleCount();
  // With 100 candles the offset ends at 96; with four or fewer it stays 0.
  const double maxOffset = double(std::max<qsizetype>(count - kOldestKept, 0));
  const double offset = std::clamp(host_.rightOffset() - dx / state_.spacing, 0.0, maxOffset);
  host_.setRightOffset(offset);
  host_.viewChanged();
  loadOlderNearTheLeftEdge();
}

void ChartGestures::loadOlderNearTheLeftEdge() {
  const qsizetype count = host_.candleCount();
  if (count == 0) return;
  const ChartWindow window{state_.spacing, host_.rightOffset()};
  const double width = host_.lastSize().width();
  const qsizetype start = window.visibleBounds(count, width).first;
  // With room for 100 candles, a window starting at candle 49 asks for a page and one starting at
  // 50 does not. The call can repeat on each move while near the edge.
  if (double(start) < kOlderPageShare * double(window.capacity(width))) host_.loadOlder();
}

void ChartGestures::scaleEnd() {
  scaling_ = false;
  // Both are copied first because dropLevelDrag() clears them, and the host still needs them for
  // its question.
  const auto level = state_.draggedLevel;
  const auto range = state_.levelRange;
  if (!dropLevelDrag()) return;
  // Rebuilds before asking, so the drag is already gone from the view state when the host puts its
  // question.
  host_.viewChanged();
  host_.confirmLevel(*level, range);
}

void ChartGestures::cancelScale() {
  scaling_ = false;
  if (dropLevelDrag()) host_.viewChanged();
}

bool ChartGestures::dropLevelDrag() {
  // The press candidate and the ranges are cleared even when no drag is under way, so nothing
  // carries over into the next gesture. The result tells callers whether a rebuild is due.
  levelUnderPress_.reset();
  dragScale_.reset();
  state_.levelRange.reset();
  if (!std::exchange(state_.draggedLevel, std::nullopt)) return false;
  // The drag's crosshair goes with it; crosshair mode keeps its own.
  if (!state_.crosshairMode) state_.crosshairPoint.reset();
  return true;
}

void ChartGestures::tap(QPointF point) {
  pendingTap_ = point;
  tapTimer_->start(doubleTapMs_, true);
}

void ChartGestures::doubleTap() {
  // Without this the first tap of the pair would still act when the timer fires.
  pendingTap_.reset();
  tapTimer_->stop();
  state_.spacing = kDefaultSpacing;
  // Clears just the point; crosshair mode itself stays as it was. resetView() leaves both alone.
  state_.crosshairPoint.reset();
  state_.radialMenuOpen = false;
  host_.setRightOffset(0);
  host_.viewChanged();
}

void ChartGestures::tapUp(QPointF point) {
  const ChartHitArea area = hitArea();
  // The header comes before the entry lines because they can overlap: a line held at y = 26 lies
  // within the header's height of 46.
  if (area.isOnHeader(point)) {
    host_.pickSymbol();
    return;
  }
  const std::span<const ForexPosition> positions = host_.positions();
  if (const auto index = area.positionNear(positions, point)) {
    // A copy: the callback may replace the host's positions.
    const ForexPosition position = positions[size_t(*index)];
    host_.closePosition(position);
    return;
  }
  if (state_.crosshairMode) {
    state_.crosshairPoint = point;
  } else {
    state_.radialMenuOpen = !state_.radialMenuOpen;
  }
  host_.viewChanged();
}

void ChartGestures::wheelZoom(double notches) {
  if (notches == 0 || !std::isfinite(notches)) return;
  // One notch takes 6.5 to 7.475, one notch back about 5.65; fractions of a notch work too.
  const double spacing = std::clamp(state_.spacing * std::pow(kWheelZoomStep, notches), kMinSpacing, kMaxSpacing);
  // At a limit the spacing no longer changes, so further notches cause neither a rebuild nor a
  // page request.
  if (spacing == state_.spacing) return;
  state_.spacing = spacing;
  host_.viewChanged();
  loadOlderNearTheLeftEdge();
}

void ChartGestures::wheelPan(double notches) {
  if (notches == 0 || !std::isfinite(notches)) return;
  panBy(notches * kWheelPanPixels);
}

void ChartGestures::toggleCrosshair() {
  state_.crosshairMode = !state_.crosshairMode;
  const QSizeF size = host_.lastSize();
  if (!state_.crosshairMode) {
    state_.crosshairPoint.reset();
  } else if (size.width() > 0 && size.height() > 0) {
    // An area of 1000 × 500 puts the point at (420, 210). Before the first build the mode turns on
    // without a point.
    state_.crosshairPoint = QPointF(kCrosshairShare * size.width(), kCrosshairShare * size.height());
  }
  host_.viewChanged();
}

void ChartGestures::setRadialMenuOpen(bool open) {
  if (state_.radialMenuOpen == open) return;
  state_.radialMenuOpen = open;
  host_.viewChanged();
}

void ChartGestures::resetView() {
  state_.spacing = kDefaultSpacing;
  state_.radialMenuOpen = false;
  host_.setRightOffset(0);
  host_.viewChanged();
}

void ChartGestures::setSpacing(double spacing) {
  state_.spacing = std::clamp(spacing, kMinSpacing, kMaxSpacing);
  host_.viewChanged();
}

void ChartGestures::setCrosshairPoint(std::optional<QPointF> point) {
  state_.crosshairPoint = point;
  host_.viewChanged();
}

void ChartGestures::setDraggedLevel(std::optional<DraggedLevel<ForexPosition>> level) {
  state_.draggedLevel = std::move(level);
  // The old scale belonged to the previous level; the next scaleUpdate() takes a fresh one from
  // the host.
  dragScale_.reset();
  state_.levelRange.reset();
  host_.viewChanged();
}

}  // namespace qv
