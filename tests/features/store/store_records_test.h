/*
 * Declares the Qt Test cases for the store's record types as private slots: the test runner calls
 * each one by itself, and a slot ending in _data runs first to fill the rows that its namesake is
 * then run over.
 */
#pragma once

#include <QObject>

class StoreRecordsTest : public QObject {
  Q_OBJECT
 private slots:
  void productWalletAndTypeRules_data();
  void productWalletAndTypeRules();
  void entityWritesUpperCasedNamesThatReadBack();
  void productReadsStrictly_data();
  void productReadsStrictly();
  void productWritesEveryKeyInOrderAndReadsBack();
  void productsCompareEveryFieldAndNameThemInText();
  void emptyOrderTakesTheDefaultsAndTheTimeOfReading();
  void orderStatusAndWalletRules_data();
  void orderStatusAndWalletRules();
  void orderLinesComeFromItsProducts();
  void orderRefusesMistypedValues_data();
  void orderRefusesMistypedValues();
  void orderWritesItsLinesUnderItems();
  void shippingAndAddressReadLeniently();
  void cartReadsItsDefaults_data();
  void cartReadsItsDefaults();
  void cartWritesEveryProductInFull();
  void cartEntityWritesFlatLines();
};
