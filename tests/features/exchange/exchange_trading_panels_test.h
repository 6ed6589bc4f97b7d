#pragma once

#include <QObject>

// The spot trading page's pair selector, order book and header holders, and the
// market lists' ranking, over the start-up registry and the loopback backend.
class ExchangeTradingPanelsTest : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void cleanup();
  void pairCategoriesKeepFiveQuoteCurrencies_data();
  void pairCategoriesKeepFiveQuoteCurrencies();
  void pairsOrderByVolumeWithoutTickerLast();
  void marketListsRankByValueTraded();
  void selectorLoadsTheBackendsMarketsAndFollowsTheList();
  void selectorNarrowsBySearchCategoryAndFavourites();
  void selectorFailureIsShownAsReceived();
  void priceColourFollowsTheLastMove_data();
  void priceColourFollowsTheLastMove();
  void orderBookShowsTheServersBooksAndPrices();
  void orderBookMovesTheSocketToANewPair();
  void headerNeedsTheConfiguration();
  void headerFollowsItsPairInTheMarketList();
};
