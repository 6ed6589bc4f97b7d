/*
 * Declares two Qt Test classes, one for the plain dashboard functions and one for the state holder
 * over a loopback backend; slots ending in _data supply the rows for their namesakes.
 */
#pragma once
#include <QObject>

class KycDashboardLogicTest : public QObject {
  Q_OBJECT
 private slots:
  void standing_data();
  void standing();
  void latestApplication_data();
  void latestApplication();
  void statusEntitiesCompareByValue();
};

class KycBlocTest : public QObject {
  Q_OBJECT
 private slots:
  void dashboardAsksLevelsThenApplications();
  void failedLoadsStopWithTheMessage_data();
  void failedLoadsStopWithTheMessage();
  void emptyListsGiveAnUnverifiedDashboard();
  void singleLoads_data();
  void singleLoads();
  void resetAndDismissGoBackToInitial();
  void submittedEventDoesNothing();
  void closedHolderEmitsNothingMore();
};
