/*
 * Declares the Qt Test class for the staking data layer; a slot ending in _data supplies the rows
 * for the slot it is named after.
 */
#pragma once

#include <QObject>

class StakingDataTest : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void statisticsReadStrictly_data();
  void statisticsReadStrictly();
  void positionsReadStrictly_data();
  void positionsReadStrictly();
  void statisticsAndPositionsAreFetched();
  void failuresBecomeServerFailures_data();
  void failuresBecomeServerFailures();
  void aTimeOutIsAServerFailure();
  void actionsPostToThePositionPaths();
  void poolsAndAnalyticsAreNotAvailable();
};
