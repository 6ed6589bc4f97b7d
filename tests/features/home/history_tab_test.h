/*
 * Qt Test runs each private slot as a test, with init() before and cleanup() after it; a slot
 * ending in _data supplies the rows for the test that shares its name.
 */
#pragma once
#include <QObject>

class HistoryTabTest : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void cleanup();
  void historyTabShowsTheAccountsHistory();
  void offScreenHistoryRendersOnItsTab();
  void filtersNarrowTheTabs();
  void ledgerRowsOpenTheirDetail();
  void ledgerRowSurvivesAPushBetweenPressAndRelease();
  void kindSummaries();
  void fundsThatNeverMovedAreListedNotSummed();
  void closedCoinsCountOneCoinPerLot();
  void closedProfitIsInTheAccountsCurrency_data();
  void closedProfitIsInTheAccountsCurrency();
  void noAccount();
  void failedReadsSayTheyFailed_data();
  void failedReadsSayTheyFailed();
  void screens_data();
  void screens();
};
