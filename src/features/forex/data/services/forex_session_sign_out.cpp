// Sign-out: the next person to sign in on this computer sees nothing of the
// previous user's trading, not even while their own refresh runs or when it fails.
#include "core/async/detached.h"
#include "core/async/retry_schedule.h"
#include "core/storage/preferences_store.h"
#include "features/forex/data/services/forex_load_recovery.h"
#include "features/forex/data/services/forex_positions_cache_text.h"
#include "features/forex/data/services/forex_session.h"
#include "features/forex/data/services/forex_web_socket_service.h"

namespace qv {

void ForexSession::clearUserData() {
  ++userGeneration_;
  signedOut_ = true;
  ++marketsGeneration_;  // a market answer for the old account is dropped too

  if (ticketTimer_) ticketTimer_->stop();
  loadRecovery_->stop();  // a failed load of the old user is not tried again
  staleAccounts_->stop();
  unknownAccountIds_.clear();
  removedAccount_.reset();
  accountsAnswered_ = false;
  activeProvisional_ = false;
  orderEventRefreshTimer_.reset();
  if (!pricesCacheDirty_) cacheWriteTimer_->stop();  // prices are nobody's: their write stays
  positionsCacheDirty_ = false;                      // the old user's pending write is dropped, not made
  positionsCacheText_->clear();
  lastTicketPushAtMs_.reset();

  for (const QString& key : {kActiveAccountKey, kCachedAccountsKey, kCachedPositionsKey}) prefs_->remove(key);

  accounts_.clear();
  answeredNoAccounts_ = false;
  balances_.clear();
  balancesPushedSinceAccountsRead_.clear();
  setOpenPositions({});
  pendingOrders_.clear();
  ticketsAccountId_.clear();
  ticketsError_.reset();
  ordersAccountId_.clear();
  ordersError_.reset();
  activeAccount_.reset();
  // A ticket refresh still running for the old account drops its answer: no account is active.

  emit accountsStream(accounts_);
  emit activeAccountStream(activeAccount_);
  emit liveBalanceStream(std::nullopt);
  emit allBalancesStream(balances_);
  publishTickets(false);
  publishStanding();
  emit ticketsLoadChanged();

  // The socket forgets the old user's ids; it reconnects without a token by itself.
  runDetached(socket_->subscribePositions({}));
  runDetached(socket_->subscribeAccounts({}));
}

}  // namespace qv
