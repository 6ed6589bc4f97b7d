/*
 * Declares a Qt Test class whose private slots are run by the test runner in the order they are
 * declared. A slot ending in _data is not a test itself: it fills the table of rows for the slot
 * of the same name, which then runs once per row.
 */
#pragma once
#include <QObject>

class ForexTradingTest : public QObject {
  Q_OBJECT
 private slots:
  /* The pairing goes by name alone, so renaming a test without its _data slot leaves it without
     rows. Slots that have no such partner, like operationOutlivesItsCaller, run once. */
  void operations_data();
  void operations();
  void secondCallWhileRunningSendsNothing_data();
  void secondCallWhileRunningSendsNothing();
  void nothingIsSentForAnAccountTheServerCannotFind_data();
  void nothingIsSentForAnAccountTheServerCannotFind();
  void tradeAnsweredAccountNotFoundMarksTheAccount_data();
  void tradeAnsweredAccountNotFoundMarksTheAccount();
  void lateNotFoundMarksOnlyItsOwnAccount_data();
  void lateNotFoundMarksOnlyItsOwnAccount();
  void refusedOrderShownBeforeItsAnswerLeavesNoRow_data();
  void refusedOrderShownBeforeItsAnswerLeavesNoRow();
  void operationOutlivesItsCaller();
  void refreshAskedBeforeATradeIsDropped();
  void unansweredOrderIsCheckedNotPlacedTwice_data();
  void unansweredOrderIsCheckedNotPlacedTwice();
  void refusedActionIsFollowedByARead_data();
  void refusedActionIsFollowedByARead();
  void resendRefusedOnTheFallbackHostIsChecked_data();
  void resendRefusedOnTheFallbackHostIsChecked();
  void temporaryRowIsNotKeptAcrossARestart_data();
  void temporaryRowIsNotKeptAcrossARestart();
  void changedLevelsAfterNoAnswerGoOutAsTheirOwn_data();
  void changedLevelsAfterNoAnswerGoOutAsTheirOwn();
  void closeOfAnotherVolumeAfterNoAnswerIsANewRequest();
  void refusedResendIsToldByARead_data();
  void refusedResendIsToldByARead();
  void pressReusingAHeldKeyAddsNoSecondRow_data();
  void pressReusingAHeldKeyAddsNoSecondRow();
};
