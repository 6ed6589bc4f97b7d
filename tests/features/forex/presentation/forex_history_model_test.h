/*
 * Declares a Qt Test class whose private slots are run by the framework by name: a slot ending in
 * _data fills the table for the slot without that suffix, which then runs once per row.
 */
#pragma once
#include <QObject>

class ForexHistoryModelTest : public QObject {
  Q_OBJECT
 private slots:
  /* Qt Test calls this after each test function and each data row, also when a check failed. */
  void cleanup();
  void loadAsksFourListsAndSortsThem();
  void failedCallSaysWhichListFailed();
  void madeUpRowsNeedTheReadsBehindThem_data();
  void madeUpRowsNeedTheReadsBehindThem();
  void periods_data();
  void periods();
  void symbolFilterNarrowsPositionsAndOrders();
  void onlyFirst200ClosedPositionsAreKept_data();
  void onlyFirst200ClosedPositionsAreKept();
  void figures();
  void shownBalanceFallsBackToTheLedger();
  void moneyTotalsCountOnlyMoneyThatMoved_data();
  void moneyTotalsCountOnlyMoneyThatMoved();
  void syntheticRows_data();
  void syntheticRows();
  void madeUpRowsComeFromTheWholeLedger_data();
  void madeUpRowsComeFromTheWholeLedger();
  void ledgerLinks_data();
  void ledgerLinks();
  void kindSummaryRow_data();
  void kindSummaryRow();
  void lateAnswerForFormerAccountIsDropped();
  void silentReloadOnlyWhileTabInFront();
  void filtersAndMarksSurviveReloadsAndAccountChanges();
};
