#pragma once
// The pages the terminal pushes to fund or pay out a trading account (the trade
// book's DEPOSIT and WITHDRAW buttons) and the accounts page. Every opener goes
// through these, so a page built later takes over here alone.

#include <QWidget>

#include "features/forex/data/models/forex_account.h"
#include "features/forex/presentation/models/forex_terminal_services.h"

namespace qv {

class ThemedLabel;

// The deposit page for `account`, to be pushed on the window's page stack.
QWidget* makeForexDepositPage(const ForexTerminalServices& services, const ForexAccount& account);
// The withdraw page for `account`, to be pushed on the window's page stack.
QWidget* makeForexWithdrawPage(const ForexTerminalServices& services, const ForexAccount& account);
// The accounts page ("Accounts": every trading account, total equity, account
// creation), to be pushed on the window's page stack.
QWidget* makeForexWalletPage(const ForexTerminalServices& services);

// Stands for a funding page until it exists: its title, the account it is for and a way back.
class ForexFundingPlaceholderPage : public QWidget {
  Q_OBJECT
 public:
  ForexFundingPlaceholderPage(const QString& title, const ForexAccount& account, QWidget* parent = nullptr);

  const ForexAccount& account() const { return account_; }
  QString title() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  ForexAccount account_;
  ThemedLabel* title_;
};

}  // namespace qv
