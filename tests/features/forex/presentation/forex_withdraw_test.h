/*
 * Declares a Qt Test class. The framework finds the private slots through the meta-object and runs
 * them in declared order, with initTestCase() before the first test and cleanupTestCase() after
 * the last one.
 */
#pragma once
#include <QObject>

class ForexWithdrawTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void cleanupTestCase();
  void upiWithdrawal();
  void cryptoWithdrawalCarriesTheChainTwice();
  /* A slot ending in _data is no test by itself: Qt Test calls it to fill a table, then runs the
     slot of the same name, here amounts(), once per row. */
  void amounts_data();
  void amounts();
  void emptyAmountShowsZero();
  void chipsFollowTheAmount();
  void maxTagAndRemainingFollowTheBalance();
  void destinations_data();
  void destinations();
  void railSwitchKeepsEachRailsTexts();
  void methodIds_data();
  void methodIds();
  void methodIdSentAsText();
  void backendFailureKeepsTheForm();
  void unansweredWithdrawalIsCheckedNotFiledTwice_data();
  void unansweredWithdrawalIsCheckedNotFiledTwice();
  void withdrawalIsCalledFiledOnlyOnProof_data();
  void withdrawalIsCalledFiledOnlyOnProof();
  void oneTapFilesOneWithdrawal_data();
  void oneTapFilesOneWithdrawal();
  void destinationNeverReachesADiagnostic();
  void busyWhileTheRequestRuns();
  void refreshStatus();
  void trackerKeepsUpWithABusyBackend();
  void cardFieldsAfterTheAnswer_data();
  void cardFieldsAfterTheAnswer();
  void screens_data();
  void screens();
  void upiPlaceholderIsWhole_data();
  void upiPlaceholderIsWhole();
  void noWithdrawalsBesideDeposits_data();
  void noWithdrawalsBesideDeposits();
};
