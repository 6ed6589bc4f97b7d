/*
 * Declares the maintenance tests as private slots for QTest to run.
 */
#pragma once
#include <QObject>

class MaintenanceTest : public QObject {
  Q_OBJECT
 private slots:
  void isMaintenanceError_data();
  void isMaintenanceError();
  void messages();
  void everyValueIsPublished();
  void bannerFollowsTheFlag();
};
