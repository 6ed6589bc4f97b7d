/*
 * Test cases for interface pieces as private slots, which Qt Test finds through the meta-object
 * and runs in the order declared.
 */
#pragma once
#include <QObject>

class ToolkitTest : public QObject {
  Q_OBJECT
 private slots:
  /* Qt Test calls this by name, once before the first test; a failure here stops the tests from
     running. */
  void initTestCase();
  void snackBarsQueueAndTime();
  void snackBarReplaceAndRemoveAll();
  void snackBarActionRunsAndCloses();
  void snackBarFloatsAtTheBottom();
  void snackBarLeavesWithItsPage();
  void snackBarStaysAboveTheBottomControls();
  void snackBarKeepsOffTradeButtonsAndSheetControls();
  /* The _data suffix ties this to backActionGoesBack, which runs once per row added here. */
  void backActionGoesBack_data();
  void backActionGoesBack();
  void bottomSheetReturnsItsValue();
  void bottomSheetDismissedGivesNone_data();
  void bottomSheetDismissedGivesNone();
  void bottomSheetSitsAtTheBottom();
  void confirmDialogAnswers();
  void pageStackPushesAndPops();
  void pushedPageGivesBackAValue();
  void fieldsTakeTheWheelOnlyWithFocus_data();
  void fieldsTakeTheWheelOnlyWithFocus();
  void dropDownsShowTheirArrow_data();
  void dropDownsShowTheirArrow();
  void dropDownsShowEveryChoiceAfterAClick_data();
  void dropDownsShowEveryChoiceAfterAClick();
};
