/*
 * Declares the Qt Test slots that exercise the chart history cache.
 */
#pragma once
#include <QObject>

class ChartHistoryCacheTest : public QObject {
  Q_OBJECT
 private slots:
  void dropsLeastRecentlyUsed();
  void readMakesNewest();
  void emptyRowsNotCached();
  void key_data();
  void key();
};
