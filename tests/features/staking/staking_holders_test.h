/*
 * Declares a QtTest class whose private slots are run as test cases, except init(), which QtTest
 * calls before each of them.
 */
#pragma once

#include <QObject>

class StakingHoldersTest : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void loadsCloseTogetherMakeOneRequest();
  void aLoadAfterAFailureGoesAheadOnceTheWindowPassed();
  void aStoppedLoadDoesNotMoveTheWindow();
  void positionsLoadWithoutFiltersAndActionsFetchThemAgain();
  void poolsAndAnalyticsEndInTheirErrorStates();
  void startUpBuildsIdleHoldersAndSignOutResetsThem();
  void aResetDropsWhatALoadUnderWayFetched();
};
