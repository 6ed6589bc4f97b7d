/*
 * Reads one pushed balance snapshot, taking the account id from the caller rather than from the
 * pushed data.
 */
#include "features/forex/data/models/forex_account_balance_update.h"

namespace qv {

ForexAccountBalanceUpdate ForexAccountBalanceUpdate::fromJson(const QString& accountId, const Json& data) {
  ForexAccountBalanceUpdate u;
  u.accountId = accountId;
  // The balance is not optional, so a missing one becomes 0, while the figures below stay none.
  u.balance = json::numberOrZero(json::find(data, "balance"));
  u.equity = json::numberOrNull(json::find(data, "equity"));
  u.margin = json::numberOrNull(json::find(data, "margin"));
  u.marginLevel = json::numberOrNull(json::find(data, "marginLevel"));
  u.bonus = json::numberOrNull(json::find(data, "bonus"));
  u.credit = json::numberOrNull(json::find(data, "credit"));
  return u;
}

}  // namespace qv
