/*
 * Decides what may be done with the account on screen by comparing it with the session's current
 * state at the moment of the call.
 */
#include "features/forex/presentation/utils/forex_shown_account.h"

#include "features/forex/data/services/forex_session.h"

namespace qv {

bool forexShowsActiveTickets(const ForexSession& session, const std::optional<ForexAccount>& shown) {
  const std::optional<ForexAccount>& active = session.activeAccount();
  // The ids are compared, not the whole accounts, so a shown copy with older figures still
  // matches.
  return shown && active && active->id == shown->id && session.ticketsLoaded();
}

bool forexIsShownAccountPosition(const ForexSession& session, const std::optional<ForexAccount>& shown,
                                 const ForexPosition& position) {
  return forexShowsActiveTickets(session, shown) && positionBelongsTo(position, shown) &&
         session.holdsPosition(position.id);
}

ForexAccountWayOut ForexAccountWayOut::of(const QString& refusal) {
  // Refusals are matched by their exact text, so any other wording offers neither way out.
  const bool blocked = refusal == ForexSession::kAccountBlockedText;
  return {.retry = blocked || refusal == ForexSession::kAccountNotFoundText,
          .choose = blocked || refusal == ForexSession::kAccountRemovedText};
}

}  // namespace qv
