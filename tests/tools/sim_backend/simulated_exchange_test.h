/*
 * Declares the Qt Test slots for the simulated exchange; the runner calls them in declaration
 * order, and refusedOrders runs once per row of refusedOrders_data.
 */
#pragma once
#include <QObject>

class SimulatedExchangeTest : public QObject {
  Q_OBJECT
 private slots:
  void pricesReplayFromTheSeed();
  void candlesAreStableAndEndAtTheLivePrice();
  void marketOrderOpensAndClosesWithProfit();
  void repeatedKeyReturnsTheFirstAnswer();
  void refusedOrders_data();
  void refusedOrders();
  void pendingOrderFillsAndStopLossCloses();
  void bulkCloseAndCancel();
  void oneLiveAndOneDemoAccountPerUser();
  void gatewayDepositSettlesAfter5s();
};
