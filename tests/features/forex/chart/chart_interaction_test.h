/*
 * Declares the slots that Qt Test calls one by one to exercise the interactive chart: panning and
 * paging through history, zooming, dragging levels, the wheel menu, the study picker and screens.
 * No init or cleanup slot is declared, so each test has to set up what it needs itself.
 */
#pragma once

#include <QObject>

class ChartInteractionTest : public QObject {
  Q_OBJECT
 private slots:
  void dragKeepsTheCandlesInViewAndLoadsOnePage();
  void panBackToTheCapAndForwardToTheNewest();
  void theStartOfHistoryIsAskedForOnce();
  /* Qt Test pairs this with the slot of the same name without _data and repeats that test for each
     row. Renaming one without the other breaks the pairing. */
  void panningBackCrossesAClosedMarket_data();
  void panningBackCrossesAClosedMarket();
  void theStartOfHistoryBehindAWeekendIsAskedForOnce();
  void olderPagesLeaveNoGap_data();
  void olderPagesLeaveNoGap();
  void candlesReachTheLeftEdgeWhilePanningBack_data();
  void candlesReachTheLeftEdgeWhilePanningBack();
  void aNewBarKeepsTheCandlesInView_data();
  void aNewBarKeepsTheCandlesInView();
  void wheelZoomsAndShiftWheelPans();
  void doubleClickResetsWithoutOpeningTheWheel();
  void levelDragAsksBeforeModifying_data();
  void levelDragAsksBeforeModifying();
  void aLevelIsGrabbedOnlyByAnUpOrDownDrag_data();
  void aLevelIsGrabbedOnlyByAnUpOrDownDrag();
  void draggedLevelWidensANearRange();
  void aDraggedLevelStaysUnderThePointer();
  void aLevelDraggedPastThePaneStaysDrawn_data();
  void aLevelDraggedPastThePaneStaysDrawn();
  void aLevelDragUnderTheChipsEnds_data();
  void aLevelDragUnderTheChipsEnds();
  void clickOpensTheWheelAndH1Reloads();
  void wheelToolsAndTheCurrentTimeframe();
  void pickerAddsAStudy();
  void pickerOrderDecidesTheSubpanesShown();
  void fourthLowerStudyIsRefusedInWords();
  void savedFourthLowerStudyIsNotKept();
  void removingTheLastChipSavesAnEmptySet();
  void rightClickOnAChipRemovesNothing();
  void timeLabelsNeverOverprint();
  void screens();
  void closedMarketAndLevelDragScreens_data();
  void closedMarketAndLevelDragScreens();
};
