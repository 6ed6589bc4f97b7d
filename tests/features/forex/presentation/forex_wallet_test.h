/*
 * Declares the Qt Test slots for the forex wallet screen. Qt Test calls private slots in
 * declaration order, with initTestCase() before the tests and cleanupTestCase() after them. A slot
 * ending in _data fills the table for the test of the same name, which then runs once per row, so
 * the two names must stay in step.
 */
#pragma once
#include <QObject>

class ForexWalletTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void cleanupTestCase();
  void listsBothAccountsWithoutCreate();
  void totalEquityFollowsPushedTicks();
  void ticksRedrawAtMostEvery140ms();
  void weekendTicksOnlyMoveCrypto();
  void demoOnlyHeaderAndSheet();
  void createDemoNextToLive();
  void createWithoutAccountsSendsEmptyGroup();
  void atLimitShowsTheMessage();
  void createFailureShowsTheError();
  void balanceUnderAccountNumberOnly();
  void failedPositionsReadKeepsOrShowsUnknown_data();
  void failedPositionsReadKeepsOrShowsUnknown();
  void closeWithItsBalancePushCountsTheLossOnce_data();
  void closeWithItsBalancePushCountsTheLossOnce();
  void reloadErrorWithCardsShowsNoError();
  void errorViewWithoutAccounts();
  void loadingWithoutAccounts();
  void tradeSelectsAndShowsTheChart();
  void tradeClickSurvivesARedraw();
  void refusedTradeSaysWhyAndStays();
  void cardFundingPagesRefreshOnClose();
  void positionsReloadEvery45sWhileInFront();
  void cardsWrapByWidth_data();
  void cardsWrapByWidth();
  void countUpFromTheShownFigure();
  void screens_data();
  void screens();
};
