/*
 * Declares the Qt Test slots for P2P offers, payment methods and their registrations; Qt Test runs
 * them in declaration order, and a slot ending in _data supplies rows for its namesake.
 */
#pragma once
#include <QObject>

class P2POffersTest : public QObject {
  Q_OBJECT
 private slots:
  void offersInputIsCheckedBeforeAnyRequest();
  void offersPageIsFetchedKeptAndReadOffline();
  void offersPageAnswers_data();
  void offersPageAnswers();
  void creationAnswers_data();
  void creationAnswers();
  void creationChecks_data();
  void creationChecks();
  void oneOfferIsReadChangedAndDeleted();
  void paymentMethodRowsConvert_data();
  void paymentMethodRowsConvert();
  void paymentMethodsAreKeptOnlyWhenTheyConvert();
  void paymentMethodsHolderReloadsAfterAChange();
  void registrationsBuildOffersAndPaymentMethodsAnew();
};
