/*
 * Declares a Qt Test class whose private slots the test runner calls one by one, in the order they
 * are declared here.
 */
#pragma once

#include <QObject>

class MlmStateTest : public QObject {
  Q_OBJECT
 private slots:
  void networkAndRewardsAreFetchedAndRead();
  void failuresAreUnexpectedErrors();
  void networkRefreshKeepsTheTree();
  void rewardsRefreshPagesAndEnds();
  void rewardsLoadMoreSortDetailAndClaim();
  void referralsPageThroughTheNetwork();
  void dashboardAndConditionsAreNotAvailable();
  void registrationsBuildAnewOnEveryLookup();
};
