/*
 * Declares a QtTest class whose private slots Qt runs as separate tests, in the order listed; a
 * slot ending in _data only supplies rows to the slot it is named after.
 */
#pragma once
#include <QObject>

class P2PRecommendationsTest : public QObject {
  Q_OBJECT
 private slots:
  void recordReadsStrictly_data();
  void recordReadsStrictly();
  void remoteSendsEachRequest();
  void unreadCountIsStoredAndServedOffline_data();
  void unreadCountIsStoredAndServedOffline();
  void offlineWithNothingCachedGivesDefaults();
  void markAllAsReadTellsTheBackendFirst();
  void cachedEntriesOfTheWrongKindFail();
  void manageChecksWhatEachOperationNeeds();
  void holderLoadsListsAndKinds();
  void holderRunsOperations();
  void markAllAsReadOfflineIsRefused();
  void registrationsAndSignOut();
};
