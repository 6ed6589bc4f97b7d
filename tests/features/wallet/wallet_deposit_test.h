#pragma once

#include <QObject>

// AI investment, the crypto and fiat deposit flows and the wallet-balance lookup,
// over the loopback backend.
class WalletDepositTest : public QObject {
  Q_OBJECT
 private slots:
  void aiAnswersAndConversions();
  void aiHolderRefreshesCreatesAndReportsFailures();
  void depositRecords();
  void depositSourcesOverTheBackend();
  void spotTimeoutIsANetworkFailure();
  void undefinedCallsAnswerNotAvailable();
  void spotAndFuturesHolders();
  void ecoHolderLoadsAndMonitors();
  void ecoRepositoryKeepsOneMonitor();
  void walletBalanceLookup();
  void fiatDepositAndPriceHolders();
};
