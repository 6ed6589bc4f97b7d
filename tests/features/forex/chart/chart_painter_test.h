/*
 * Declares the Qt Test slots that check a price chart's drawing, from its labels and candle bodies
 * to its layered painting. Qt Test finds the private slots through the meta-object and runs them
 * in the order declared. A slot ending in _data is not a test itself: it fills the table of rows
 * for the slot of the same name without that ending, so both names must change together.
 */
#pragma once

#include <QObject>

class ChartPainterTest : public QObject {
  Q_OBJECT
 private slots:
  void priceLabels_data();
  void priceLabels();
  void candleBodies_data();
  void candleBodies();
  void timeLabels_data();
  void timeLabels();
  void entryAboveRangeIsPinned();
  void levelTagsLeaveAxisLabelsReadable();
  void levelLabelsAndTagsStackApart_data();
  void levelLabelsAndTagsStackApart();
  void overlayAboveTheRangeStaysOffTheHeader();
  void profitSuffix_data();
  void profitSuffix();
  void pendingOrderNeedsPrice_data();
  void pendingOrderNeedsPrice();
  void draggedStopLossMoves();
  void crosshair_data();
  void crosshair();
  void subpaneRange_data();
  void subpaneRange();
  void guideLevelLabels();
  void legendValues_data();
  void legendValues();
  void histogramColoursBySign();
  void brokenLineAndDashes();
  void closedMarketHeader();
  void textsShapedOnceAndDrawnAlike();
  void layeredPaintMatchesDirect_data();
  void layeredPaintMatchesDirect();
  void liveCandleDrawnOverThePicture_data();
  void liveCandleDrawnOverThePicture();
  void dotsMatchFilledDiscs_data();
  void dotsMatchFilledDiscs();
};
