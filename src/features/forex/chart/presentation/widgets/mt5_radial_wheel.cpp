/*
 * Draws the ring of slots and turns taps on it into callbacks. The setters drop a cached pixmap
 * when a value changes, and paintEvent rebuilds it through paintWheel, which paints the ring and
 * then each slot's label or icon. A press stores the slot under the pointer, and a release on that
 * same slot goes to activate, which picks the callback by the slot's kind. A press off the slots
 * is ignored, so Qt hands it to the parent layer, which reports a press and release as a tap
 * outside.
 */
#include "features/forex/chart/presentation/widgets/mt5_radial_wheel.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <vector>

#include "core/theme/app_fonts.h"
#include "core/widgets/qv_icons.h"
#include "features/forex/chart/presentation/models/radial_wheel_geometry.h"

namespace qv {

namespace {

using Geometry = RadialWheelGeometry;

// With the odd-even rule a point inside both circles counts as outside the path, so only the band
// between them is filled and the middle stays open.
QPainterPath ringPath(QPointF centre) {
  QPainterPath path;
  path.setFillRule(Qt::OddEvenFill);
  path.addEllipse(centre, Geometry::kOuterDiameter / 2, Geometry::kOuterDiameter / 2);
  path.addEllipse(centre, Geometry::kInnerDiameter / 2, Geometry::kInnerDiameter / 2);
  return path;
}

// Three passes of a box blur of the alpha channel approach a Gaussian.
void blurAlpha(QImage& image, int radius) {
  const int w = image.width();
  const int h = image.height();
  std::vector<int> alpha(size_t(w * h));
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < w; ++x) alpha[size_t(y * w + x)] = qAlpha(row[x]);
  }
  // A pass reads one buffer and writes the other, because the running sum still needs the
  // unblurred values of pixels it has already gone past.
  std::vector<int> next(alpha.size());
  const auto pass = [&](bool horizontal) {
    const int lines = horizontal ? h : w;
    const int length = horizontal ? w : h;
    for (int line = 0; line < lines; ++line) {
      // Maps a position on the current line to the flat index: along a row when horizontal, down a
      // column when vertical.
      const auto at = [&](int i) -> size_t { return horizontal ? size_t(line * w + i) : size_t(i * w + line); };
      int sum = 0;
      // Positions beyond the border repeat the edge pixel, so the window holds 2 * radius + 1
      // samples even at the ends.
      for (int i = -radius; i <= radius; ++i) sum += alpha[at(std::clamp(i, 0, length - 1))];
      for (int i = 0; i < length; ++i) {
        next[at(i)] = sum / (2 * radius + 1);
        // Slides the window by one instead of summing it again, so the cost does not grow with the
        // radius. With radius 4 at i = 10 the sum covers 6 to 14; adding 15 and taking off 6 makes
        // it 7 to 15.
        sum += alpha[at(std::min(i + radius + 1, length - 1))] - alpha[at(std::max(i - radius, 0))];
      }
    }
    alpha.swap(next);
  };
  for (int i = 0; i < 3; ++i) {
    pass(true);
    pass(false);
  }
  // Only the blurred alpha is written back over black; the colour the image was filled with is
  // lost.
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < w; ++x) row[x] = qRgba(0, 0, 0, alpha[size_t(y * w + x)]);
  }
}

// Timeframe slots have no icon, as paintWheel draws them as text, so they give an empty name.
QString iconOf(RadialWheelSlot kind) {
  switch (kind) {
    case RadialWheelSlot::indicators:
      return QStringLiteral("functions");
    case RadialWheelSlot::crosshair:
      return QStringLiteral("add");
    case RadialWheelSlot::picker:
      return QStringLiteral("tune");
    case RadialWheelSlot::reset:
      return QStringLiteral("filter_none");
    case RadialWheelSlot::timeframe:
      break;
  }
  return {};
}

}  // namespace

void RadialRingPainter::paint(QPainter& painter) {
  const QPointF centre(Geometry::kSize / 2, Geometry::kSize / 2);
  if (shadow_.isNull()) {
    // The shadow of an elevation of 8: blurred by about half of it, dropped by a quarter.
    const int margin = 12;
    // Three blur passes of radius 4 spread the shadow by up to 3 * 4 = 12 pixels, which the margin
    // on each side just holds. For a box of 232 the image is 256 wide.
    const int side = int(Geometry::kSize) + 2 * margin;
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(ringPath(centre + QPointF(margin, margin)), QColor::fromRgba(kShadowColor));
    // The painter has to let go of the image before blurAlpha works on its pixels directly.
    p.end();
    blurAlpha(image, int(kElevation / 2));
    shadow_ = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  }
  // Shifting by -12 undoes the margin, and 8 / 4 = 2 drops the shadow, so the image lands at (-12,
  // -10).
  painter.drawImage(QPointF(-12, -12 + kElevation / 4), shadow_);
  painter.fillPath(ringPath(centre), color_);
}

Mt5RadialWheel::Mt5RadialWheel(QWidget* parent) : QWidget(parent) {
  setFixedSize(int(Geometry::kSize), int(Geometry::kSize));
  setAttribute(Qt::WA_TranslucentBackground);
}

// Like the other setters, returns early on an equal value to keep the cache. On a change the cache
// must be cleared before update(), or paintEvent would show the old picture again.
void Mt5RadialWheel::setCurrent(const ForexChartInterval& current) {
  if (current_ == current) return;
  current_ = current;
  cache_ = QPixmap();
  update();
}

void Mt5RadialWheel::setCrosshairOn(bool on) {
  if (crosshairOn_ == on) return;
  crosshairOn_ = on;
  cache_ = QPixmap();
  update();
}

void Mt5RadialWheel::setHasIndicators(bool has) {
  if (hasIndicators_ == has) return;
  hasIndicators_ = has;
  cache_ = QPixmap();
  update();
}

void Mt5RadialWheel::activate(int slot) {
  switch (Geometry::kindOf(slot)) {
    case RadialWheelSlot::timeframe:
      // The range check protects the index into the interval list, since the slot comes from the
      // caller.
      if (onInterval && slot >= 0 && slot < Geometry::kTimeframeSlots)
        onInterval(ForexChartInterval::all()[size_t(slot)]);
      break;
    case RadialWheelSlot::indicators:
    case RadialWheelSlot::picker:
      if (onIndicators) onIndicators();
      break;
    case RadialWheelSlot::crosshair:
      if (onCrosshair) onCrosshair();
      break;
    case RadialWheelSlot::reset:
      if (onReset) onReset();
      break;
  }
}

void Mt5RadialWheel::paintEvent(QPaintEvent*) {
  if (cache_.isNull()) {
    const qreal ratio = devicePixelRatioF();
    // The pixmap is sized in device pixels but drawn in widget coordinates: at a ratio of 2 it has
    // twice the width and height, and the text stays sharp.
    cache_ = QPixmap(size() * ratio);
    cache_.setDevicePixelRatio(ratio);
    cache_.fill(Qt::transparent);
    QPainter wheel(&cache_);
    paintWheel(wheel);
  }
  QPainter painter(this);
  painter.drawPixmap(0, 0, cache_);
}

void Mt5RadialWheel::paintWheel(QPainter& painter) {
  painter.setRenderHint(QPainter::Antialiasing);
  ring_.paint(painter);
  for (int slot = 0; slot < Geometry::kSlotCount; ++slot) {
    const QPointF centre = Geometry::slotCentre(slot);
    const RadialWheelSlot kind = Geometry::kindOf(slot);
    if (kind == RadialWheelSlot::timeframe) {
      // The slot number is also the index of the interval, so the timeframe slots must come first
      // and in the order of the list.
      const ForexChartInterval& interval = ForexChartInterval::all()[size_t(slot)];
      const bool current = interval.api == current_.api;
      QColor color(Qt::white);
      if (!current) color.setAlphaF(0.78f);
      painter.save();
      // Moving the origin to the slot's centre before rotating makes the label turn about its own
      // middle. The save and restore around it keep the turn from reaching the next slot.
      painter.translate(centre);
      painter.rotate(Geometry::labelRotation(slot));
      painter.setFont(AppFonts::inter(color, current ? 900 : 700, 13).font());
      painter.setPen(color);
      const QRectF box(-Geometry::kBoxWidth / 2, -Geometry::kBoxHeight / 2, Geometry::kBoxWidth, Geometry::kBoxHeight);
      painter.drawText(box, Qt::AlignCenter, interval.label);
      painter.restore();
      continue;
    }
    // Only these two kinds have an on state; the other icons keep the fainter white.
    const bool full =
        (kind == RadialWheelSlot::indicators && hasIndicators_) || (kind == RadialWheelSlot::crosshair && crosshairOn_);
    QColor color(Qt::white);
    if (!full) color.setAlphaF(0.85f);
    QvIcons::paint(painter, QRectF(centre.x() - 10, centre.y() - 10, 20, 20), iconOf(kind), color);
  }
}

void Mt5RadialWheel::mousePressEvent(QMouseEvent* event) {
  pressedSlot_ = Geometry::slotAt(event->position());
  // Off the slots the ring takes no pointers: the layer below closes the wheel.
  if (!pressedSlot_) event->ignore();
}

void Mt5RadialWheel::mouseReleaseEvent(QMouseEvent* event) {
  // The stored slot is cleared before the callback runs, and a release on another slot or off the
  // slots cancels the tap.
  const auto pressed = std::exchange(pressedSlot_, std::nullopt);
  if (pressed && Geometry::slotAt(event->position()) == pressed) activate(*pressed);
}

RadialWheelLayer::RadialWheelLayer(QWidget* parent) : QWidget(parent), wheel_(new Mt5RadialWheel(this)) {
  setAttribute(Qt::WA_TranslucentBackground);
}

void RadialWheelLayer::resizeEvent(QResizeEvent*) {
  // The wheel has a fixed size, so a resize of the layer only needs to move it.
  wheel_->move(Geometry::placeIn(QSizeF(size())).topLeft().toPoint());
}

void RadialWheelLayer::mousePressEvent(QMouseEvent*) {
  pressed_ = true;
}

void RadialWheelLayer::mouseReleaseEvent(QMouseEvent*) {
  // A release counts only if the press also reached this layer; a press that the wheel took never
  // sets the flag.
  if (std::exchange(pressed_, false) && onOutside) onOutside();
}

}  // namespace qv
