#pragma once

#include <QObject>

// The futures header, form, order book, chart, orders and positions holders over
// the start-up registry and the loopback backend.
class ExchangeFuturesHoldersTest : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void cleanup();
  void fundingCountdown_data();
  void fundingCountdown();
  void headerLoadsTheFirstMarketWithItsFuturesBalanceAndTicks();
  void headerServerMaintenanceEndsWithoutError();
  void headerEdgeCases();
  void formDefaultsFieldsAndSubmission();
  void orderBookSharesTheOneFuturesSocket();
  void chartLoadsTheMarketAndResets();
  void ordersAndPositionsEndInTheirErrorStates();
};
