/*
 * Declares the country, phone and password tests; each table-driven slot has a _data slot beside
 * it that fills its rows.
 */
#pragma once
#include <QObject>

class CountryPhoneTest : public QObject {
  Q_OBJECT
 private slots:
  void countriesInMenuOrder();
  void ruleLookup_data();
  void ruleLookup();
  void phoneValidation_data();
  void phoneValidation();
  void phoneNormalisation_data();
  void phoneNormalisation();
  void passwordPolicy_data();
  void passwordPolicy();
  void strengthScore_data();
  void strengthScore();
};
