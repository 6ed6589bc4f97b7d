#pragma once

#include <QObject>

// The spot trading page's holders over the start-up registry and the loopback
// backend: the order layer, order form and order tabs.
class ExchangeSpotTradingTest : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void cleanup();
  void orderLayerAnswersNotAvailable();
  void orderTabsEndInTheirErrorState();
  void formLoadsBalancesAndFollowsThePairsPrice();
  void formPlacesOrdersAfterChecking();
  void formIgnoresEventsUntilLoaded();
  void initializingTwiceKeepsOneSubscription();
  void percentageSpendsTheTabsBalance_data();
  void percentageSpendsTheTabsBalance();
};
