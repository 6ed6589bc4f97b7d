/*
 * Declares the Qt Test slots for the store's shop, product list, categories, cart, wishlist,
 * orders, checkout, review form and registry. Qt Test runs private slots as separate tests in the
 * order they are declared. A slot ending in _data is not a test itself: it fills the table for the
 * slot with the same name, which then runs once per row, so both must be renamed together.
 */
#pragma once

#include <QObject>

class StoreStateTest : public QObject {
  Q_OBJECT
 private slots:
  void shopLoadsProductsThenCategoriesAndFeaturesTheFirstEight();
  void shopShowsTheCategoriesFailure();
  void shopRefreshKeepsTheStateOnFailureAndWaitsForALoadedState();
  void shopCategorySearchAndSortReloadTheProducts();
  void shopRefreshReloadsTheViewItShows_data();
  void shopRefreshReloadsTheViewItShows();
  void shopRefreshOvertakenByAnotherViewIsDropped();
  void productListLoadsCategoriesWithoutDroppingProducts();
  void productListSortsSearchesAndFiltersOnlyWhenLoaded();
  void categoriesLoadSearchAndOneCategorysProducts();
  void cartLoadsChangesAndClears();
  void cartClearThatFailsEndsInAnError();
  void wishlistReadsOnlyWhollyReadableLists_data();
  void wishlistReadsOnlyWhollyReadableLists();
  void wishlistAddsRemovesAndClears();
  void wishlistNeverOverwritesAnUnreadableList();
  void wishlistUseCasesShareTheHoldersStorage();
  void ordersLoadFilterAndShowOne();
  void checkoutPlacesOneOrderPerWalletGroup();
  void checkoutGuardsResetAndCoupon();
  void checkoutRetryNeverPlacesAPaidGroupAgain();
  void checkoutPaysForAProductAddedAgainAfterItsPaidLineLeft();
  void checkoutNeverPlacesBesideAPlacementUnderWay();
  void checkoutHoldsNoCouponItsOrderCannotCarry();
  void reviewFormKeepsARatingAndAComment();
  void registryBuildsEachHolderAnewAndSignOutRemovesCartAndWishlist();
};
