#include "features/forex/presentation/models/forex_modify_position_model.h"

#include <utility>

#include "features/forex/data/services/forex_session.h"
#include "features/forex/data/services/forex_web_socket_service.h"
#include "features/forex/presentation/services/forex_price_hub.h"
#include "features/forex/presentation/utils/forex_shown_account.h"

namespace qv {

ForexModifyPositionModel::ForexModifyPositionModel(ForexTerminalServices services, ForexPosition position,
                                                   QObject* parent)
    : QObject(parent), services_(std::move(services)), position_(std::move(position)) {
  ForexWebSocketService& socket = *services_.socket;
  latest_ = socket.latestPrices();
  account_ = services_.session->activeAccount();
  takeHeld(services_.session->openPositions());
  followBook();
  // The symbol's ticks move the price; the conversion pairs' ticks move the profit.
  const QStringList symbols = services_.session->priceSymbolsForSymbols({position_.symbol});
  ForexPriceSubscription* prices = ForexPriceHub::of(socket, *services_.clock).subscribe(this, symbols);
  connect(prices, &ForexPriceSubscription::batch, this, [this](const QList<ForexPriceChange>& changes) {
    for (const ForexPriceChange& change : changes) latest_.insert(change.tick.symbol, change.tick);
    emit changed();
  });
  connect(services_.session.get(), &ForexSession::openPositionsStream, this,
          [this, prices](const QList<ForexPosition>& positions) {
            const bool moved = takeHeld(positions);
            if (followBook() || moved) prices->requestBatch();  // one rebuild in this frame
          });
}

bool ForexModifyPositionModel::followBook() {
  // Only a read book of the same account speaks for the position: a change of
  // account empties the lists without closing anything. A position the book has
  // not held since the sheet opened has not left it either.
  const ForexSession& session = *services_.session;
  if (!forexShowsActiveTickets(session, account_)) return false;
  const bool held = session.holdsPosition(position_.id);
  seenHeld_ = seenHeld_ || held;
  const bool closed = seenHeld_ && !held;
  return std::exchange(closed_, closed) != closed;
}

bool ForexModifyPositionModel::takeHeld(const QList<ForexPosition>& positions) {
  for (const ForexPosition& held : positions) {
    if (held.id != position_.id) continue;
    if (held == position_) return false;
    position_ = held;
    return true;
  }
  return false;
}

ForexPosition ForexModifyPositionModel::livePosition() const {
  return liveValuedPosition(*services_.session, position_, latest_, *services_.clock);
}

}  // namespace qv
