/*
 * Declares a QObject whose private slots Qt Test runs one by one in the order declared here, with
 * initTestCase first and cleanupTestCase last; a slot whose name ends in _data fills the table of
 * rows for the test it is named after.
 */
#pragma once
#include <QObject>

class Mt5LiveFundingTrackerTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void cleanupTestCase();
  void chips_data();
  void chips();
  void rowTexts_data();
  void rowTexts();
  void rowsShowWithTheirChips();
  void trackedReferencePollsEvery4s();
  void settledRowsAskNothingMore();
  void balancePushesOfThisAccountOnly();
  void pushesReadAtMostOnceASecond_data();
  void pushesReadAtMostOnceASecond();
  void typeFilter_data();
  void typeFilter();
  void onlyTheAccountsOwnLedgerIsRead();
  void failedLedgerSaysItFailed();
  void emptyTextNamesTheShownType_data();
  void emptyTextNamesTheShownType();
  void completedRowRefreshesTheAccounts();
  void statusPingsOnlyForPendingGatewayRows();
  void loadDuringAReadReadsOnceMoreAfterIt();
  void inputChanges();
  void closedWhileLoading();
  void screens_data();
  void screens();
};
