/*
 * Declares the test slots for the news bloc, which Qt Test runs in this order.
 */
#pragma once
#include <QObject>

class NewsBlocTest : public QObject {
  Q_OBJECT
 private slots:
  void loadShowsLoadingThenTheList();
  void freshnessEndsAtFiveMinutes();
  void unknownTabsDoNothing();
  void pagingToTheEnd();
  void cachedCategoryThenLoadMoreAsksAfterIt();
  void secondLoadMoreWhileOneIsOutIsIgnored();
  void bookmarkingAMarkedIdChangesNothing();
  void removingTheLastBookmarkOnBookmarks();
  void idsArrivingLateAreShown();
  void searchOutcomes();
  void noLoadMoreOnSearchResults();
  void failingCategoriesReplaceTheView();
  void emptyTrendingIsFetchedAgain();
  void refreshKeepsTheViewAndReplacesTheList();
  /* Not a test itself: Qt Test calls it to fill the rows, then runs the slot of the same name
     without "_data" once per row. */
  void loadMoreListsEachArticleOnce_data();
  void loadMoreListsEachArticleOnce();
  void offlineShowsTheStoredFirstPageOnly();
};
