#pragma once
// What a screen may trade on the account it shows. A row kept on screen from before
// a change of the active account (an open sheet, a confirmation, a level drag) is
// never sent: the screens refuse it in these words. A refusal in the session's
// words on the account offers the trader a way out.

#include <QString>
#include <optional>

#include "features/forex/data/models/forex_account.h"
#include "features/forex/data/models/forex_position.h"

namespace qv {

class ForexSession;

inline const QString kForexOtherAccountPositionText =
    QStringLiteral("This position is not on the account shown: nothing was sent");
inline const QString kForexOtherAccountOrderText =
    QStringLiteral("This order is not on the account shown: nothing was sent");

// `shown` is the session's active account and the session holds its tickets.
bool forexShowsActiveTickets(const ForexSession& session, const std::optional<ForexAccount>& shown);

// `position` is one the session holds for `shown`, and `shown` is the active account
// with its tickets read.
bool forexIsShownAccountPosition(const ForexSession& session, const std::optional<ForexAccount>& shown,
                                 const ForexPosition& position);

// The way out of a refusal in the session's words: Try Again while the server cannot
// find the account, the account choice once it no longer lists the one chosen, and
// both while it lists the account as blocked (Try Again reads the accounts, so an
// account the backend has unblocked trades again).
struct ForexAccountWayOut {
  // The label of the retry: the accounts are read again now.
  static inline const QString kTryAgain = QStringLiteral("Try Again");

  bool retry = false;
  bool choose = false;

  static ForexAccountWayOut of(const QString& refusal);
};

}  // namespace qv
