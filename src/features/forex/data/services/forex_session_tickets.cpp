// Ticket refresh (open positions and pending orders) and pushed position updates.
#include <QSet>
#include <algorithm>

#include "core/async/detached.h"
#include "core/utils/ordered_text_set.h"
#include "core/utils/symbol_text.h"
#include "features/forex/data/services/forex_service.h"
#include "features/forex/data/services/forex_session.h"
#include "features/forex/data/services/forex_web_socket_service.h"

namespace qv {

namespace {

const QString kOpen = QStringLiteral("OPEN");

QStringList idsOf(const QList<ForexPosition>& positions) {
  QStringList ids;
  ids.reserve(positions.size());
  for (const ForexPosition& p : positions) ids.append(p.id);
  return ids;
}

bool sameIdSet(const QStringList& a, const QStringList& b) {
  return QSet<QString>(a.cbegin(), a.cend()) == QSet<QString>(b.cbegin(), b.cend());
}

bool samePlacement(const ForexPosition& a, const ForexPosition& b) {
  return a.entryPrice == b.entryPrice && a.stopLossPrice == b.stopLossPrice && a.takeProfitPrice == b.takeProfitPrice &&
         a.lots == b.lots;
}

}  // namespace

QCoro::Task<void> ForexSession::refreshTickets() {
  const QString wanted = activeAccountId();
  if (ticketsInFlight_.isRunning()) {
    if (ticketsInFlightAccountId_ == wanted && ticketsInFlightWrites_ == ticketWrites_) {
      co_await ticketsInFlight_;
      co_return;
    }
    // The running refresh asked for another account, or before a trade was written,
    // and will drop its answer: one more refresh follows it, shared by everybody who
    // asks meanwhile.
    if (!ticketsFollowUp_.isRunning()) ticketsFollowUp_ = SharedTask<void>(refreshAfter(ticketsInFlight_));
    co_await ticketsFollowUp_;
    co_return;
  }
  ticketsInFlightAccountId_ = wanted;
  ticketsInFlightWrites_ = ticketWrites_;
  ticketsInFlight_ = SharedTask<void>(doRefreshTickets());
  co_await ticketsInFlight_;
}

QCoro::Task<void> ForexSession::refreshAfter(SharedTask<void> running) {
  auto alive = alive_;
  co_await running;  // never fails
  if (!*alive) co_return;
  co_await refreshTickets();
}

QCoro::Task<QList<ForexOrder>> ForexSession::ordersOrEmpty(QString accountId) {
  try {
    co_return co_await service_->listOrders(accountId, kOpen);
  } catch (...) {
    co_return QList<ForexOrder>();  // a failed orders request counts as no pending orders
  }
}

QCoro::Task<void> ForexSession::doRefreshTickets() {
  if (!activeAccount_) {
    openPositions_.clear();
    pendingOrders_.clear();
    publishTickets(true);
    co_return;
  }
  const QString id = activeAccount_->id;
  const quint64 writes = ticketWrites_;
  auto alive = alive_;
  runDetached(socket_->ensurePositionsSocket());

  // Both requests run side by side; the orders one never fails.
  QCoro::Task<QList<ForexOrder>> ordersRequest = ordersOrEmpty(id);
  QList<ForexPosition> positions;
  bool positionsOk = true;
  try {
    positions = co_await service_->listPositions(id, kOpen);
  } catch (...) {
    positionsOk = false;
  }
  const QList<ForexOrder> orders = co_await ordersRequest;
  if (!*alive || !positionsOk) co_return;
  if (activeAccountId() != id || !activeAccount_) co_return;  // the account changed meanwhile
  // A trade written meanwhile: this list may predate it (a closed position would come
  // back), and the refresh that follows the trade brings the backend's list.
  if (ticketWrites_ != writes) co_return;

  QList<ForexPosition> open;
  for (const ForexPosition& p : positions) {
    if (p.isLiveOpen()) open.append(p);
  }
  QList<ForexOrder> pending;
  for (const ForexOrder& o : orders) {
    if (o.type.toUpper() != u"MARKET") pending.append(o);
  }
  openPositions_ = open;
  pendingOrders_ = pending;
  publishTickets(true);

  if (!openPositions_.isEmpty()) runDetached(socket_->subscribePrices(priceSymbolsForPositions(openPositions_)));
  const QStringList ids = idsOf(openPositions_);
  // The socket sends its ids again on every (re)connection, so the same set needs no
  // new message; a backend that answers each one with a push would otherwise keep
  // the reloads going.
  if (socket_->positionsWanted() && sameIdSet(ids, socket_->subscribedPositionIds())) co_return;
  try {
    // Also with no positions: the socket then forgets its position ids.
    co_await socket_->subscribePositions(ids);
  } catch (...) {
    // The socket re-sends its subscriptions when it reconnects.
  }
}

void ForexSession::publishTickets(bool persist) {
  if (persist) persistPositionsCache();
  const QList<ForexPosition> positions = openPositions_;
  const QList<ForexOrder> orders = pendingOrders_;
  emit openPositionsStream(positions);
  emit pendingOrdersStream(orders);
}

bool positionBelongsTo(const ForexPosition& position, const std::optional<ForexAccount>& account) {
  if (!account || !position.accountId || position.accountId->isEmpty()) return true;
  return *position.accountId == account->id || *position.accountId == account->accountId;
}

bool ForexSession::belongsToActiveAccount(const ForexPosition& position) const {
  return positionBelongsTo(position, activeAccount_);
}

namespace {

// The held position with `id`, looked for at `hint` first: pushes list the held
// positions in their order, so the index is built only when that guess misses.
const ForexPosition* heldWithId(const QList<ForexPosition>& held, const QString& id, qsizetype hint,
                                QHash<QString, qsizetype>& index) {
  if (hint < held.size() && held[hint].id == id) return &held[hint];
  if (index.isEmpty()) {
    for (qsizetype i = 0; i < held.size(); ++i) index.insert(held[i].id, i);
  }
  const auto it = index.constFind(id);
  return it == index.constEnd() ? nullptr : &held[*it];
}

}  // namespace

bool ForexSession::pushChangesTickets(const QList<ForexPosition>& positions) const {
  QHash<QString, qsizetype> index;
  qsizetype hint = 0;
  for (const ForexPosition& pushed : positions) {
    if (!belongsToActiveAccount(pushed)) continue;
    const ForexPosition* known = heldWithId(openPositions_, pushed.id, hint, index);
    if (pushed.isLiveOpen() ? !known || !samePlacement(*known, pushed) : known != nullptr) return true;
    if (known) hint = (known - openPositions_.constData()) + 1;
  }
  return false;
}

bool ForexSession::pushListsAllHeld(const QList<ForexPosition>& positions) const {
  QSet<QString> pushed;
  for (const ForexPosition& p : positions) pushed.insert(p.id);
  return std::all_of(openPositions_.cbegin(), openPositions_.cend(),
                     [&](const ForexPosition& held) { return pushed.contains(held.id); });
}

bool ForexSession::mergeIncomingPositions(const QList<ForexPosition>& positions) {
  // Most pushes repeat what is held: they are told apart without copying anything.
  if (positions.isEmpty() || !pushChangesTickets(positions)) return false;
  InsertionOrderedMap<QString, ForexPosition> held;
  for (const ForexPosition& p : openPositions_) held.insert(p.id, p);
  bool changed = false;
  for (const ForexPosition& pushed : positions) {
    if (!belongsToActiveAccount(pushed)) continue;
    if (pushed.isLiveOpen()) {
      // Only a new entry, stop, target or size replaces the held record; live
      // profit comes from prices, and the next refresh renews the rest.
      const ForexPosition* known = held.find(pushed.id);
      if (known && samePlacement(*known, pushed)) continue;
      held.insert(pushed.id, pushed);
      changed = true;
    } else if (held.remove(pushed.id)) {
      changed = true;
    }
  }
  if (!changed) return false;
  openPositions_ = held.values();
  schedulePositionsCacheWrite();
  publishTickets(false);
  runDetached(socket_->subscribePositions(idsOf(openPositions_)));
  return true;
}

void ForexSession::scheduleOrderEventRefresh() {
  // A burst of events closer than the delay leads to one refresh after the last.
  orderEventRefreshTimer_ =
      clock_.singleShot(kOrderEventRefreshDelayMs, this, [this] { runDetached(refreshTickets()); });
}

QStringList ForexSession::priceSymbolsForPositions(const QList<ForexPosition>& positions) {
  OrderedTextSet out;
  for (const ForexPosition& p : positions) {
    const QString symbol = normalizeForexSymbol(p.symbol);
    if (symbol.isEmpty()) continue;
    out.add(symbol);
    if (isSixAsciiLetters(symbol)) {
      const QString quote = symbol.right(3);
      if (quote != u"USD") {
        out.add(quote + QStringLiteral("USD"));
        out.add(QStringLiteral("USD") + quote);
      }
    }
  }
  return out.items();
}

}  // namespace qv
