/*
 * Declares the configuration tests for Qt Test, which calls init() before each test function and
 * data row, and cleanupTestCase() once at the end.
 */
#pragma once
#include <QObject>

class AppConfigTest : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void cleanupTestCase();
  void emptyObjectTakesDefaults();
  void newsServiceAddress();
  void readsBeforeLoadFail();
  void wsDerivation_data();
  void wsDerivation();
  void fallbackTrimmedAndDerived();
  void flags();
  void numbersTruncatedButTextFails();
  void loadFailures_data();
  void loadFailures();
  void secondInitializeIsNoOp();
  void fallbackHostSwitch();
  void socketAddresses_data();
  void socketAddresses();
};
