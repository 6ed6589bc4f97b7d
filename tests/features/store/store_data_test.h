/*
 * Declares the QtTest class for the store's data layer and use cases. QtTest runs the private
 * slots in the order declared; orderBodiesAreReadByTheListRule_data is not a test itself but fills
 * the table for the slot it is named after.
 */
#pragma once

#include <QObject>

class StoreDataTest : public QObject {
  Q_OBJECT
 private slots:
  void storedCartReadsBackOrReadsEmpty();
  void clearingRemovesTheStoredCart();
  void cartOperationsChangeAndStoreTheCart();
  void addingTwiceThenRemovingLeavesTheEmptyCartStored();
  void productsCategoriesAndOrdersAreFetchedAndConverted();
  void searchKeepsProductsWhoseNameOrDescriptionHoldsIt();
  void productAndCategoryFailuresAreServerErrors();
  void orderBodiesAreReadByTheListRule_data();
  void orderBodiesAreReadByTheListRule();
  void offlineRemoteCallsFailWithoutARequest();
  void placingAnOrderPostsTheCartsLines();
  void reviewsPostToTheProductsPath();
  void ordersAndProductsArePickedOnTheClient();
  void undefinedCallsAnswerTheNotAvailableFailure();
  void productParamsCompareByValue();
  void registrationsBuildAnewAndSignOutRemovesTheCart();
};
