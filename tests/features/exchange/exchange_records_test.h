/*
 * Declares a Qt Test class whose private slots the test runner calls one by one; a slot ending in
 * _data builds the rows over which its namesake then runs, once per row.
 */
#pragma once

#include <QObject>

class ExchangeRecordsTest : public QObject {
  Q_OBJECT
 private slots:
  void marketModelReadsStrictly_data();
  void marketModelReadsStrictly();
  void marketModelWritesAndNamesItsFields();
  void marketDataGettersAndSeriesCap();
  void symbolsAreFormattedForTheSocket_data();
  void symbolsAreFormattedForTheSocket();
  void tickerFrames_data();
  void tickerFrames();
  void orderBookFrames_data();
  void orderBookFrames();
  void candleFrames();
  void tradeFrames();
  void oddFramesGiveNothing_data();
  void oddFramesGiveNothing();
  void outboundFramesAreCompactAndOrdered();
};
