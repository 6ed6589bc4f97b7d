/*
 * Declares a Qt Test case whose private slots the runner finds through the meta-object and calls
 * in declaration order, filling a test's rows first from the slot of the same name ending in
 * _data.
 */
#pragma once
#include <QObject>

class ForexTradeBookTest : public QObject {
  Q_OBJECT
 private slots:
  /* Runs once before the first test; a failure here skips them all. */
  void initTestCase();
  /* Runs once after the last test, not between tests, so it cannot isolate one test from the next. */
  void cleanupTestCase();
  /* Rename this together with figures(): the runner pairs them by name alone, and the compiler
     does not notice a mismatch. */
  void figures_data();
  void figures();
  void subscriptions_data();
  void subscriptions();
  void merge_data();
  void merge();
  void otherAccountsPushChangesNothing();
  void ticksMoveProfitAndEquity();
  void saturdayIgnoresFxTicks();
  void cryptoProfitCountsCoins();
  void twentyTicksOneRebuild();
  void floatingProfitIsEveryPositionsProfit();
  void sumsFollowEachChange();
  void silentRefreshNeverShowsProgress();
  void pageShowsTheBook();
  void pendingOrderRowFollowsItsOrder();
  void pageWithoutOrdersOrPositions();
  void largeBookBuildsTheRowsInSight();
  void pageWithoutAccount();
  void failedAccountsLoadShowsItsErrorAndRetries_data();
  void failedAccountsLoadShowsItsErrorAndRetries();
  void accountTheServerCannotFindIsSaidInWords_data();
  void accountTheServerCannotFindIsSaidInWords();
  void fundingPushesPagesAndRefreshesAccounts();
  void chipLooks_data();
  void chipLooks();
  void chipWithoutAccountsCallsOnEmpty();
  void pickerRows();
  void pickerChoosesAccount();
  void pickerShowsTheEquityTheHeaderShows_data();
  void pickerShowsTheEquityTheHeaderShows();
  void pickerListIsCapped();
  void pickerReloadWithoutAccountsCloses();
  void cardFigures_data();
  void cardFigures();
  void cardActionsAndLabel_data();
  void cardActionsAndLabel();
  void cardScreens();
};
