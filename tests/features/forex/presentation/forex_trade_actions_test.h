/*
 * Declares a QObject whose private slots Qt Test runs one after another in the order written here,
 * with initTestCase ahead of the others. A slot whose name ends in _data is no test of its own: Qt
 * Test calls it before its namesake to fill a table, and the namesake then runs once per row.
 */
#pragma once
#include <QObject>

class ForexTradeActionsTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void cleanError_data();
  void cleanError();
  void actionsLook_data();
  void actionsLook();
  void bulkChoices_data();
  void bulkChoices();
  void rightClickClosesFromTheSheet();
  void refusedCloseKeepsTheRow();
  void closeGuards();
  void sheetEntriesChooseTheSymbol();
  void modifyDismissedChangesNothing();
  void modifyRemovingBothLevels();
  void modifyRefusalRestoresFormerLevels();
  void modifySheetFollowsTheLivePrice();
  void modifySheetScreens_data();
  void modifySheetScreens();
  void modifySheetOfAClosedPosition_data();
  void modifySheetOfAClosedPosition();
  void cancelPendingOrder();
  void refusedCancelKeepsTheOrder();
  void bulkSheetEntries();
  void closeAllClosesWhatTheBackendClosed();
  void closeAllGuards();
  void doubleClickOnCloseSendsOneRequest();
  void doubleClickOnCancelSendsOneRequest();
  void doubleClickOnBulkEntrySendsOneRequest();
  void emptyAccountIdUsesTheActiveAccount();
  void pageClosedWhileClosing();
  void accountSwitchWithFailingReads_data();
  void accountSwitchWithFailingReads();
  void failedOrdersReadOnTheTradeTab();
};
