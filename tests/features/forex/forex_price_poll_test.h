/*
 * Declares the price poll tests, which Qt Test runs in this order; a slot ending in _data first
 * fills the table of rows for the test of that name.
 */
#pragma once
#include <QObject>

class ForexPricePollTest : public QObject {
  Q_OBJECT
 private slots:
  void normalizesRowSymbols_data();
  void normalizesRowSymbols();
  void sendsChunksOf50RequestedFirst();
  void asksOnlyForSymbolsSilentLongerThanFreshness();
  void requestCarriesTokenHeaders();
  void pausesAfterFailures_data();
  void pausesAfterFailures();
  void successResetsTheFailureCount();
  void timesOutAfter3500Ms();
  void endsItsRequestsWhenDestroyed();
  void publishesMatchedRowsWithLocalTime();
  void recentSocketTickWinsOverRestRow();
  void backfillsNewSubscriptionsAtOnce();
};
