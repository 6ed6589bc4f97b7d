#pragma once

#include <QObject>

// Transfers and withdrawals, over the loopback backend.
class WalletTransferTest : public QObject {
  Q_OBJECT
 private slots:
  void transferOptionsAndWallets();
  void transferHolderSteps();
  void transferHolderLoadsOnce();
  void withdrawCurrencies();
  void withdrawHolderInitializes();
  void withdrawHolderSteps();
};
