/*
 * Declares the Qt Test slots for the offer list and detail holders; none of them takes a data
 * table.
 */
#pragma once
#include <QObject>

class P2POfferListTest : public QObject {
  Q_OBJECT
 private slots:
  void offersHolderLoadsMoreAndRefreshes();
  void offersHolderShowsEmptyAndErrorStates();
  void failedRefreshKeepsTheOffersShown();
  void loadMoreListsEachOfferOnce();
  void popularOffersAndRetries();
  void filtersSearchOneOfferAndMatching();
  void offerDetailLoadsAndRetriesAfterAFailure();
  void registrationsBuildOfferHoldersAnew();
};
