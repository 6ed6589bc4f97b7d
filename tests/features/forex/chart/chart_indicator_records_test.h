/*
 * Qt Test runs each private slot here as a separate test.
 */
#pragma once

#include <QObject>

class ChartIndicatorRecordsTest : public QObject {
  Q_OBJECT
 private slots:
  void plotWithoutStrokeWidthHasDefault();
  void specWithoutBoundsHasNone();
  void categoryLabels();
  void plotValuesOwnAndView();
};
