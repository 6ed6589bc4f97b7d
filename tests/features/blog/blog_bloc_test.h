/*
 * Declares the Qt test class for the blog state holders.
 */
#pragma once
#include <QObject>

class BlogBlocTest : public QObject {
  Q_OBJECT
 private slots:
  void singlePageReachesTheMaxAtOnce();
  void loadMoreWalksThePagesInOrder();
  void failedPagesShowTheError();
  void refreshShowsTheFirstPageOnly();
  void sideListsAreHeldAndShownWithThePosts();
  void sideListsLoadedWhileLoadingWaitForThePosts();
  void sideListFailuresAreNotShown();
  /* Supplies one row per event to the slot below, which Qt Test runs once for each row. */
  void handlersWithoutRequests_data();
  void handlersWithoutRequests();
  void authorHandlersWithoutRequests();
};
