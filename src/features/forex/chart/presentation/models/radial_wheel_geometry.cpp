/*
 * Places thirteen slots evenly on a circle and finds the slot under a point by testing each slot's
 * turned box.
 */
#include "features/forex/chart/presentation/models/radial_wheel_geometry.h"

#include <QTransform>
#include <cmath>
#include <numbers>

namespace qv {

double RadialWheelGeometry::slotAngle(int slot) {
  return slot * 360.0 / kSlotCount + kFirstSlotAngle;
}

QPointF RadialWheelGeometry::slotCentre(int slot) {
  const double theta = slotAngle(slot) * std::numbers::pi / 180;
  return {kSize / 2 + kSlotRadius * std::cos(theta), kSize / 2 + kSlotRadius * std::sin(theta)};
}

double RadialWheelGeometry::labelRotation(int slot) {
  double turn = std::fmod(slotAngle(slot) + 90, 360.0);
  // fmod keeps the sign: slot 0 at -138° gives -48, which becomes 312.
  if (turn < 0) turn += 360;
  // Slot 9 lies at about 111.2°, so its turn of 201.2° becomes 21.2°.
  if (turn > 90 && turn < 270) turn = std::fmod(turn + 180, 360.0);
  return turn;
}

RadialWheelSlot RadialWheelGeometry::kindOf(int slot) {
  switch (slot) {
    case 9:
      return RadialWheelSlot::indicators;
    case 10:
      return RadialWheelSlot::crosshair;
    case 11:
      return RadialWheelSlot::picker;
    case 12:
      return RadialWheelSlot::reset;
    default:
      return RadialWheelSlot::timeframe;
  }
}

std::optional<int> RadialWheelGeometry::slotAt(QPointF point) {
  for (int slot = 0; slot < kSlotCount; ++slot) {
    // Into the slot's frame: centred on it and turned back by its label's turn.
    const QPointF local = QTransform().rotate(-labelRotation(slot)).map(point - slotCentre(slot));
    // Neighbouring centres are about 43 apart, less than the box width of 44, so boxes overlap
    // slightly and the lower slot number wins.
    if (std::abs(local.x()) <= kBoxWidth / 2 && std::abs(local.y()) <= kBoxHeight / 2) return slot;
  }
  return std::nullopt;
}

QRectF RadialWheelGeometry::placeIn(QSizeF area) {
  return {(area.width() - kSize) / 2, 0.325 * (area.height() - kSize), kSize, kSize};
}

}  // namespace qv
