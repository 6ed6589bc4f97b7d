#pragma once
// Where the radial wheel's thirteen slots lie and which one a point falls in:
// the nine timeframes from the upper left clockwise over the top and the right
// side to the bottom, then the tools (indicators, crosshair, picker, reset) on the
// lower left and the left. Angles in degrees, clockwise from the positive x axis
// (screen y grows downward); points in the wheel's own 232 × 232 box.

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <optional>

namespace qv {

enum class RadialWheelSlot { timeframe, indicators, crosshair, picker, reset };

class RadialWheelGeometry {
 public:
  static constexpr double kSize = 232;
  static constexpr double kOuterDiameter = 224;
  static constexpr double kInnerDiameter = 136;
  static constexpr double kSlotRadius = 90;
  static constexpr int kSlotCount = 13;
  static constexpr int kTimeframeSlots = 9;
  static constexpr double kFirstSlotAngle = -138;
  // The touch box of a slot, turned with its label.
  static constexpr double kBoxWidth = 44;
  static constexpr double kBoxHeight = 36;

  static double slotAngle(int slot);
  static QPointF slotCentre(int slot);
  // The label's turn: θ + 90, half a turn more when that would read upside down
  // (strictly between 90 and 270); in [0, 360).
  static double labelRotation(int slot);
  static RadialWheelSlot kindOf(int slot);
  // The slot whose box holds the point, tested in the slot's own turned frame.
  static std::optional<int> slotAt(QPointF point);

  // The wheel's box in an area: centred across, its top at 0.325 × (height − 232).
  static QRectF placeIn(QSizeF area);
};

}  // namespace qv
