/*
 * Declares two Qt Test classes whose private slots are the cases that QTest finds and runs by
 * itself.
 */
#pragma once

#include <QObject>

class ExchangeMarketListTest : public QObject {
  Q_OBJECT
 private slots:
  /* Called by QTest before each case, not once for the class. */
  void init();
  void repositoryFailsWhenNothingIsCached();
  void aCachedListIsAnsweredWithoutARequest();
  void filterUseCasesPickFromTheList();
  void remoteSourceReadsTheListAndRealtimeIsNotAvailable();
  void tickersReadStrictlyAndRoundTrip();
  /* Supplies the rows for the slot of the same name; QTest pairs them by the _data suffix. */
  void categoriesCountQuoteCurrencies_data();
  void categoriesCountQuoteCurrencies();
  void filtersKeepAndOrderMarkets();
  void valueTradedIsTheQuoteVolumeElseBaseVolumeTimesPrice();
  void loadWithAnEmptyCacheFetchesThenShows();
  void realtimeDataWhileLoadingOnlyChangesCategories();
  void filterSearchAndCategoryNarrowTheLoadedList();
};

class ExchangeDashboardTest : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void statisticsOfAMarketList();
  void anEmptyCacheLoadsEmptyFigures();
  void loadsShowsPushedAnnouncementsAndRefreshes();
};
