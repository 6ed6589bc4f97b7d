/*
 * Declares the profile bloc's test slots, from loading and caching to updates and sign-out; the
 * _data slot supplies cache ages on both sides of the limit.
 */
#pragma once
#include <QObject>

class ProfileBlocTest : public QObject {
  Q_OBJECT
 private slots:
  void firstLoadFetchesAndCaches();
  void cacheServedForLessThanFiveMinutes_data();
  void cacheServedForLessThanFiveMinutes();
  void forcedLoadSkipsTheCache();
  void refreshShowsThePreviousProfile();
  void refreshAfterAnError();
  void fetchFailureKeepsTheCache();
  void updateReloads();
  void failedUpdateKeepsTheCache();
  void twoFactorSwitchOffReloads();
  void signOutCleanUpEndsInitial();
  void fetchAfterResetGoesToTheNetwork();
};
