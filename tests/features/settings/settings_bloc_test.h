/*
 * Declares the settings state and provider tests as private slots for QTest.
 */
#pragma once
#include <QObject>

class SettingsBlocTest : public QObject {
  Q_OBJECT
 private slots:
  void firstLoad();
  void failureShowsItsMessage();
  void slowFirstLoadFallsBackAfter22s();
  void refreshKeepsStateOnFailure();
  void providerLoadsOnShowAndRefreshesEvery300s();
};
