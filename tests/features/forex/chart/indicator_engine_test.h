/*
 * Declares the slots for the indicator engine tests. Three of them take rows from a _data slot of
 * the same name, and Qt Test fills that table before running the test.
 */
#pragma once

#include <QObject>

class IndicatorEngineTest : public QObject {
  Q_OBJECT
 private slots:
  void everyEntryMatchesReference_data();
  void everyEntryMatchesReference();
  void longWalkMatchesReference();
  void blocksSkipMissingValues_data();
  void blocksSkipMissingValues();
  void sharedBlocksGiveTheSameValues();
  void columnsGiveTheSameValuesAsCandles_data();
  void columnsGiveTheSameValuesAsCandles();
  void plotsAreViewsReusedAcrossRecomputes();
  void nothingCarriesOverBetweenRecomputes();
  void specComputeReturnsOwnedLists();
  void unknownIdsAreSkipped();
  void noCandlesGiveEmptyPlots();
};
