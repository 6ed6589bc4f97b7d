/*
 * Declares a QtTest class whose private slots are found through the meta-object and run in the
 * order declared here, so moving a slot changes the run order.
 */
#pragma once
#include <QObject>

class ForexDepositTest : public QObject {
  Q_OBJECT
 private slots:
  /* Runs once before the first test; if it fails, QtTest skips the tests. */
  void initTestCase();
  void cleanupTestCase();
  /* Not a test itself: QtTest calls it to fill the table, then runs amounts() once per row.
     Renaming one without the other breaks the pairing. */
  void amounts_data();
  void amounts();
  /* Has no matching _data slot, so it runs once. */
  void emptyAmount();
  void quickAmounts_data();
  void quickAmounts();
  void quickAmountsFromTheBackend_data();
  void quickAmountsFromTheBackend();
  void everyQuickAmountIsAccepted_data();
  void everyQuickAmountIsAccepted();
  void chipsFollowTheAmount();
  void extraction_data();
  void extraction();
  void cardDepositConfirmedByTheBackend_data();
  void cardDepositConfirmedByTheBackend();
  void doneClosesThePageWithTrue();
  void cryptoLeaveCancelsAtTheBackend();
  void answerWithoutAnAddress_data();
  void answerWithoutAnAddress();
  void backendFailure();
  void unansweredStartIsCheckedNotStartedTwice_data();
  void unansweredStartIsCheckedNotStartedTwice();
  void startIsCalledStartedOnlyOnProof_data();
  void startIsCalledStartedOnlyOnProof();
  void oneTapStartsOnePayment_data();
  void oneTapStartsOnePayment();
  void paymentPageClosedWithoutResult();
  void buttonShowsItsStateAsTheGatewayCloses();
  void pushedBalanceOfThePageAccount();
  void refreshStatus();
  void endedBrowserLosesNoDeposit();
  void oneStatusPollPerDeposit();
  void screens_data();
  void screens();
  void recentDepositRowsStayWhole_data();
  void recentDepositRowsStayWhole();
};
