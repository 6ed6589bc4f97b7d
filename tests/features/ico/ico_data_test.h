/*
 * Declares the Qt Test class for ICO data; each private slot runs as a test, while the `_data`
 * slot fills the table for its namesake.
 */
#pragma once

#include <QObject>

class IcoDataTest : public QObject {
  Q_OBJECT
 private slots:
  void listsAndPortfolioAnswerEmptyOnlyWhenMissing_data();
  void listsAndPortfolioAnswerEmptyOnlyWhenMissing();
  void performanceAndStatisticsMapEveryFailure();
  void aTimeOutIsANetworkFailure();
  void dashboardAsksFourTimesBeforeAnyAnswer();
  void dashboardShowsTheFirstFailureInOrder();
  void portfolioAsksForItsMonthAfterIt();
  void singleLoadsAndRefresh();
  void offeringDetailTransactionsAndInvestment();
  void registrationsBuildAnewOnEveryLookup();
};
