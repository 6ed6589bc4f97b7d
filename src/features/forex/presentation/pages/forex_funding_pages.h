#pragma once
// The pages the terminal pushes to fund or pay out a trading account (the trade
// book's DEPOSIT and WITHDRAW buttons) and the accounts page. Every opener goes
// through these.

#include <QWidget>

#include "features/forex/data/models/forex_account.h"
#include "features/forex/presentation/models/forex_terminal_services.h"

namespace qv {

// The deposit page for `account`, to be pushed on the window's page stack.
QWidget* makeForexDepositPage(const ForexTerminalServices& services, const ForexAccount& account);
// The withdraw page for `account`, to be pushed on the window's page stack.
QWidget* makeForexWithdrawPage(const ForexTerminalServices& services, const ForexAccount& account);
// The accounts page ("Accounts": every trading account, total equity, account
// creation), to be pushed on the window's page stack.
QWidget* makeForexWalletPage(const ForexTerminalServices& services);

}  // namespace qv
