/*
 * Declares the Qt Test slots for the radial wheel's geometry and its click actions.
 */
#pragma once

#include <QObject>

class RadialWheelTest : public QObject {
  Q_OBJECT
 private slots:
  void slotAngles_data();
  void slotAngles();
  void labelsNeverReadUpsideDown();
  void pointsFallInTheirSlotsOwnFrame();
  void placedInTheArea();
  void slotsRunTheirActions();
};
