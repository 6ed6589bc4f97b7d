/*
 * Checks the geometry of a thirteen-slot wheel and then the widget built on it. The geometry tests
 * work in the wheel's own 232 by 232 square, centred on (116, 116), and cover slot angles, label
 * rotation, hit testing and placement. The last test clicks the real widget at the centres the
 * geometry reports, so it holds only while both share one coordinate system.
 */
#include "features/forex/chart/radial_wheel_test.h"

#include <QTest>
#include <QTransform>
#include <cmath>

#include "features/forex/chart/presentation/models/radial_wheel_geometry.h"
#include "features/forex/chart/presentation/widgets/mt5_radial_wheel.h"

using namespace qv;
using Geometry = RadialWheelGeometry;

// Slots lie 360 / 13 = 27.6923 degrees apart, starting at −138: slot 5 is at −138 + 5 × 27.6923 =
// 0.4615. With y growing downwards, larger angles run clockwise. The offsets follow from a radius
// of 90: slot 0 gives 90 × cos(−138°) = −66.9 and 90 × sin(−138°) = −60.2.
void RadialWheelTest::slotAngles_data() {
  QTest::addColumn<int>("slot");
  QTest::addColumn<double>("angle");
  QTest::addColumn<QPointF>("offset");  // from the centre, rounded
  QTest::newRow("M1 upper left") << 0 << -138.0 << QPointF(-67, -60);
  QTest::newRow("H4 right of the centre") << 5 << 0.4615 << QPointF(90, 1);
  QTest::newRow("MN near the bottom") << 8 << 83.5385 << QPointF(10, 89);
  QTest::newRow("reset on the left") << 12 << 194.3077 << QPointF(-87, -22);
}

void RadialWheelTest::slotAngles() {
  QFETCH(int, slot);
  QFETCH(double, angle);
  QFETCH(QPointF, offset);
  QVERIFY(qAbs(Geometry::slotAngle(slot) - angle) < 1e-3);
  const QPointF d = Geometry::slotCentre(slot) - QPointF(116, 116);
  QCOMPARE(QPointF(std::round(d.x()), std::round(d.y())), offset);
}

// A label is turned by its slot's angle plus 90 degrees, and by another 180 when that would leave
// it upside down.
void RadialWheelTest::labelsNeverReadUpsideDown() {
  for (int slot = 0; slot < Geometry::kSlotCount; ++slot) {
    const double turn = Geometry::labelRotation(slot);
    QVERIFY2(turn >= 0 && turn < 360, qPrintable(QString::number(slot)));
    QVERIFY2(!(turn > 90 && turn < 270), qPrintable(QString::number(slot)));
  }
  QVERIFY(qAbs(Geometry::labelRotation(0) - 312) < 1e-9);       // −48 degrees
  QVERIFY(qAbs(Geometry::labelRotation(8) - 353.5385) < 1e-3);  // 173.5 turned over
  QVERIFY(qAbs(Geometry::labelRotation(5) - 270.4615) < 1e-3);  // 90.46 lies past 90
}

void RadialWheelTest::pointsFallInTheirSlotsOwnFrame() {
  for (int slot = 0; slot < Geometry::kSlotCount; ++slot) {
    const QPointF centre = Geometry::slotCentre(slot);
    QCOMPARE(Geometry::slotAt(centre), std::optional<int>(slot));
    // 16 px along the label's short side is inside; 20 px is outside (the box is 36 tall).
    const QTransform turn = QTransform().rotate(Geometry::labelRotation(slot));
    QCOMPARE(Geometry::slotAt(centre + turn.map(QPointF(0, 16))), std::optional<int>(slot));
    QCOMPARE(Geometry::slotAt(centre + turn.map(QPointF(0, 20))), std::nullopt);
  }
  // Neither the hub nor a corner of the square belongs to a slot.
  QCOMPARE(Geometry::slotAt(QPointF(116, 116)), std::nullopt);
  QCOMPARE(Geometry::slotAt(QPointF(2, 2)), std::nullopt);
}

void RadialWheelTest::placedInTheArea() {
  // Centred across, (700 − 232) / 2 = 234, with 32.5% of the spare height above it. An area
  // exactly as tall as the wheel leaves no spare height, so its top is 0.
  QCOMPARE(Geometry::placeIn(QSizeF(700, 900)), QRectF(234, 0.325 * 668, 232, 232));
  QCOMPARE(Geometry::placeIn(QSizeF(1400, 232)), QRectF(584, 0, 232, 232));
}

void RadialWheelTest::slotsRunTheirActions() {
  Mt5RadialWheel wheel;
  QStringList ran;
  wheel.onInterval = [&](const ForexChartInterval& i) { ran << i.label; };
  wheel.onCrosshair = [&] { ran << "crosshair"; };
  wheel.onIndicators = [&] { ran << "indicators"; };
  wheel.onReset = [&] { ran << "reset"; };
  wheel.show();
  // Slots 9 and 11 both open the indicators, hence the repeated entry in the expected list.
  for (const int slot : {0, 4, 8, 9, 10, 11, 12}) {
    QTest::mouseClick(&wheel, Qt::LeftButton, {}, Geometry::slotCentre(slot).toPoint());
  }
  QCOMPARE(ran, QStringList({"M1", "H1", "MN", "indicators", "crosshair", "indicators", "reset"}));
}
