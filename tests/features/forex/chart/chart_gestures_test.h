/*
 * Declares the Qt Test slots for the chart gestures; a table-driven test needs both its slots
 * under private slots, because Qt Test finds the test and its _data partner by name through the
 * meta-object.
 */
#pragma once

#include <QObject>

class ChartGesturesTest : public QObject {
  Q_OBJECT
 private slots:
  void panStaysInsideTheSeries_data();
  void panStaysInsideTheSeries();
  void pinchScalesFromTheStartSpacing_data();
  void pinchScalesFromTheStartSpacing();
  void levelDragFollowsThePointer_data();
  void levelDragFollowsThePointer();
  void levelDragEndsInAQuestion();
  void aNewGestureNeverContinuesAnUnendedDrag();
  void snapPriceRoundsHalvesAwayFromZero_data();
  void snapPriceRoundsHalvesAwayFromZero();
  void tapsFirstMatchWins_data();
  void tapsFirstMatchWins();
  void nothingIsHitBeforeTheFirstBuild();
  void tapWaitsForASecondOne();
  void doubleTapResetsTheView();
  void crosshairTool();
  void wheelZoomsAndPans();
};
