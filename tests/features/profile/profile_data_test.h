/*
 * Declares two test classes whose private slots Qt Test runs as test functions, with a slot ending
 * in _data supplying the rows for the slot of the same name.
 */
#pragma once
#include <QObject>

class ProfileDataTest : public QObject {
  Q_OBJECT
 private slots:
  void fetchesProfile();
  void failures_data();
  void failures();
  void updateBodies_data();
  void updateBodies();
  void twoFactorCalls();
  void registersLazySingles();
};

class ProfileCacheTest : public QObject {
  Q_OBJECT
 private slots:
  void servedForLessThanFiveMinutes();
  void futureTimestampCountsAsValid();
  void corruptRecordIsRemoved();
  void textThatIsNotJsonStays();
  void storeErrorsAreSwallowed();
  void convertsPlainEntities();
  void fetchCacheRefetch();
};
