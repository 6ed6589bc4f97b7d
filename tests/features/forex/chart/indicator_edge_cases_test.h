/*
 * Declares the slots for indicator edge cases; oneCandleStochAndChop_data supplies the rows that
 * oneCandleStochAndChop runs on, so their names must stay matched.
 */
#pragma once

#include <QObject>

class IndicatorEdgeCasesTest : public QObject {
  Q_OBJECT
 private slots:
  void oneCandle();
  void oneCandleStochAndChop_data();
  void oneCandleStochAndChop();
  void flatPrices();
  void noVolumes();
  void strictlyRisingCloses();
  void aroonNewHigh();
  void missingValueDropsOutOfSma();
  void emaStartsAtFirstUsableValue();
  void vwapRestartsAtUtcMidnight();
  void psarFlipsOnFirstLowBelowStop();
  void indicatorSeeds();
};
