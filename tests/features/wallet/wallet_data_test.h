/*
 * Declares the wallet data checks as private slots, which Qt Test runs one after another in this
 * order; a slot whose name ends in _data supplies the rows for the slot named without it.
 */
#pragma once

#include <QObject>

// The wallet cache, source, repository and use cases against the loopback backend.
class WalletDataTest : public QObject {
  Q_OBJECT
 private slots:
  void storedGroupsWriteFourEntriesAndReadBack();
  void copiesExpireAfterFiveMinutes_data();
  void copiesExpireAfterFiveMinutes();
  void unreadableCopiesAreClearedAndGiveNone();
  void cacheNeverRaisesAndClearsOnlyWalletEntries();
  void walletsAreGroupedByTypeAndCached();
  void answerFaultsBecomeFailures_data();
  void answerFaultsBecomeFailures();
  void unreachableBackendAnswersFromAFreshCopy();
  void summaryIsFetchedNeverCached();
  void lookupsPickFromTheWallets_data();
  void lookupsPickFromTheWallets();
};
