/*
 * Declares a Qt Test case whose private slots QTest runs in the order written here. A slot ending
 * in _data is not run as a test: it fills the table whose rows feed the slot of the same name. The
 * last four slots have no table and run once.
 */
#pragma once
#include <QObject>

class ForexCalculationsTest : public QObject {
  Q_OBJECT
 private slots:
  void cryptoSymbols_data();
  void cryptoSymbols();
  void fxPairSymbols_data();
  void fxPairSymbols();
  void marketHours_data();
  void marketHours();
  void liveRetailTickOnSaturday_data();
  void liveRetailTickOnSaturday();
  void requiredMargin_data();
  void requiredMargin();
  void equity_data();
  void equity();
  void marginLevel_data();
  void marginLevel();
  void closedPnl_data();
  void closedPnl();
  void historyClosedPositions_data();
  void historyClosedPositions();
  void displayClosedPnl_data();
  void displayClosedPnl();
  void defaultContractSize_data();
  void defaultContractSize();
  void symbolNormalisation();
  void gateRefusesWhileBusy();
  void gateReopensAfterFailure();
  void gateRunsVoidActions();
};
