/*
 * Declares a Qt Test class whose private slots are its test cases. Qt Test finds them through the
 * data moc generates for Q_OBJECT and runs them in the order they are declared here. A slot whose
 * name ends in _data is not a test of its own: it runs first and fills the table of rows for the
 * slot with the rest of the name, which then runs once for each row.
 */
#pragma once

#include <QObject>

class ForexChartPageTest : public QObject {
  Q_OBJECT
 private slots:
  /* The pair shares its name up to the suffix, and that is the whole link between them: renaming
     one slot without the other leaves the test without its rows, and its QFETCH calls then fail. */
  void ticksRebuildOnlyForThePageOrAPositionsProfit_data();
  void ticksRebuildOnlyForThePageOrAPositionsProfit();
  void aBurstOfTicksInOneFrameIsOneRebuild();
  void pushedPositionsMergeOrReplace();
  void aPushedCloseLeavesEveryScreenOnce();
  void pricesAndProfitsAloneRebuildNothing();
  void timeframeLabels_data();
  void timeframeLabels();
  void closedFlagFollowsStatusThenClock_data();
  void closedFlagFollowsStatusThenClock();
  void symbolWithoutMarketHasFiveDigitsAndNoSubtitle();
  void haltStatusIsAskedOnceAndSticks();
  void lotsClampToTheMarketsGrid_data();
  void lotsClampToTheMarketsGrid();
  void eligibilityAllowsACentOfSlack();
  void oneClickMarginIsInTheAccountsCurrency_data();
  void oneClickMarginIsInTheAccountsCurrency();
  void positionLabelFollowsTheLiveProfit();
  void figuresFollowTicksWhateverTheSymbolForm_data();
  void figuresFollowTicksWhateverTheSymbolForm();
  void failedOrdersReadKeepsTheOrderLine();
  void unknownProfitWaitsForATick();
  void noTickGreysBothSides();
  void oneClickBuyShowsAtOnceThenTheServersId();
  void refusedOneClickOrderIsUndoneAndShown();
  void oneClickBarSaysTheServerCannotFindTheAccount();
  void bothPanelsRestWhileAnOrderRuns();
  void confirmingACloseTwiceSendsOneRequest();
  void failedCloseAndModifyAreReported();
  void modifyFromChartGoesThroughTheGate();
  void pageToolsDriveTheChart();
  void appBarToolsStayWhenTheTimeframeChanges_data();
  void appBarToolsStayWhenTheTimeframeChanges();
  void fourthLowerStudyIsRefusedOnThePage_data();
  void fourthLowerStudyIsRefusedOnThePage();
  void closeDialogAndPickerFromTheChart();
  void lotDialogReadsTheTextAsTyped();
  void toolsStandOutAfterAThemeChange();
  void chartTradesOnlyRowsOfTheShownAccount_data();
  void chartTradesOnlyRowsOfTheShownAccount();
  void accountStandingIsSaidOnTheBarAndTheTicket_data();
  void accountStandingIsSaidOnTheBarAndTheTicket();
  void firstAccountNotFoundAnswerOffersTryAgain_data();
  void firstAccountNotFoundAnswerOffersTryAgain();
  void blockedAccountOffersTheChoiceAndTryAgain_data();
  void blockedAccountOffersTheChoiceAndTryAgain();
  void tapWhereTryAgainWasNeverTrades_data();
  void tapWhereTryAgainWasNeverTrades();
  void chartRefusalsOfTheAccountOfferTryAgain();
};
