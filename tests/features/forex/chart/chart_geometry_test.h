/*
 * Declares the Qt Test slots for the chart geometry; each _data slot supplies rows to the slot
 * named without that suffix.
 */
#pragma once
#include <QObject>

class ChartGeometryTest : public QObject {
  Q_OBJECT
 private slots:
  void mainBottom_data();
  void mainBottom();
  void priceAndY();
  void newestCentre();
  void visibleSlice_data();
  void visibleSlice();
  void visiblePriceRange_data();
  void visiblePriceRange();
  void stackApart_data();
  void stackApart();
  void draggedLevelRecord();
  void computedStudyRecord();
};
