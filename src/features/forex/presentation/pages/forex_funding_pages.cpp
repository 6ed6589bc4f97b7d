/*
 * Builds the deposit, withdraw and accounts pages as plain QWidget pointers, so an opener needs
 * none of the page classes, and gives each no parent, which leaves ownership with the caller until
 * something adopts it.
 */
#include "features/forex/presentation/pages/forex_funding_pages.h"

#include "features/forex/presentation/pages/forex_deposit_page.h"
#include "features/forex/presentation/pages/forex_wallet_page.h"
#include "features/forex/presentation/pages/forex_withdraw_page.h"

namespace qv {

QWidget* makeForexDepositPage(const ForexTerminalServices& services, const ForexAccount& account) {
  return new ForexDepositPage(services, account);
}

QWidget* makeForexWithdrawPage(const ForexTerminalServices& services, const ForexAccount& account) {
  return new ForexWithdrawPage(services, account);
}

QWidget* makeForexWalletPage(const ForexTerminalServices& services) {
  return new ForexWalletPage(services);
}

}  // namespace qv
