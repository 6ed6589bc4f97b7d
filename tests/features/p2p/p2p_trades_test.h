/*
 * Declares a Qt Test class whose private slots run as test functions in the order listed; a slot
 * ending in _data fills the table of rows for the slot that shares its name.
 */
#pragma once
#include <QObject>

class P2PTradesTest : public QObject {
  Q_OBJECT
 private slots:
  void tradesArePagedGroupedAndKept();
  void tradesReplies_data();
  void tradesReplies();
  void unreadableReplyKeepsTheLastGoodAnswer();
  void tradesHolderPagesThroughTrades();
  void tradesHolderLoadMoreFailsAndRetries_data();
  void tradesHolderLoadMoreFailsAndRetries();
  void tradesHolderIgnoresLoadMoreOutsideALoadedList();
  void tradesHolderFiltersAStatusGroup();
  void tradeCallsReachTheirPaths();
  void tradeDetailActsAndReloads();
  void tradeChatRefreshesUntilClosed();
  void tradeExecutionReportsEachAction();
  void registrationsBuildTradesAnewAndSignOutDropsThem();
};
