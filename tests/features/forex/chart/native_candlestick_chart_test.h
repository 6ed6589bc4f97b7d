/*
 * Declares the Qt Test slots of a candlestick chart; Qt Test runs private slots in declaration
 * order and feeds each test from the slot named after it plus _data.
 */
#pragma once

#include <QObject>

class NativeCandlestickChartTest : public QObject {
  Q_OBJECT
 private slots:
  void chartOverLoopback();
  void subpaneLegendShowsSmallValues();
  void burstOfTicksIsOneMergeAndOnePaint();
  void unchangedIntervalTextMergesTheTick_data();
  void unchangedIntervalTextMergesTheTick();
  void firstLoadResetsOffsetAndCrosshair();
  void startsOnMatchedInterval_data();
  void startsOnMatchedInterval();
  void placeholders();
  void engineFedInPlace();
  void screens();
};
