// Ticket refresh (open positions and pending orders) and pushed position updates.
#include <QLoggingCategory>
#include <QSet>
#include <algorithm>
#include <utility>

#include "core/async/detached.h"
#include "core/async/next_turn.h"
#include "core/async/worker_thread.h"
#include "core/errors/exception_text.h"
#include "core/errors/exceptions.h"
#include "core/utils/ordered_text_set.h"
#include "core/utils/symbol_text.h"
#include "features/forex/data/services/forex_push_merge.h"
#include "features/forex/data/services/forex_service.h"
#include "features/forex/data/services/forex_session.h"
#include "features/forex/data/services/forex_web_socket_service.h"

// Why a refresh kept the held lists: the backend's answer failed or was refused.
Q_LOGGING_CATEGORY(lcForexSession, "qv.forex.session")

namespace qv {

namespace {

const QString kOpen = QStringLiteral("OPEN");

QStringList idsOf(const QList<ForexPosition>& positions) {
  QStringList ids;
  ids.reserve(positions.size());
  for (const ForexPosition& p : positions) ids.append(p.id);
  return ids;
}

bool sameIds(const QList<ForexPosition>& positions, const QStringList& ids) {
  if (positions.size() != ids.size()) return false;
  for (qsizetype i = 0; i < ids.size(); ++i) {
    if (positions.at(i).id != ids.at(i)) return false;
  }
  return true;
}

bool sameIdSet(const QList<ForexPosition>& positions, const QStringList& ids) {
  // A refresh mostly brings the same ids in the same order: compared in one pass,
  // without a list or two sets of 10,000 built.
  if (sameIds(positions, ids)) return true;
  if (positions.isEmpty() != ids.isEmpty()) return false;  // the first subscription
  QSet<QString> held;
  held.reserve(positions.size());
  for (const ForexPosition& p : positions) held.insert(p.id);
  return held == QSet<QString>(ids.cbegin(), ids.cend());
}

// A replaced list of thousands of records is freed on a worker thread, unless
// something else still holds it.
void releaseInBackground(QList<ForexPosition> old) {
  if (old.size() >= kBackgroundReleaseRows && old.isDetached()) releaseOnWorkerThread(std::move(old));
}

}  // namespace

QCoro::Task<void> ForexSession::refreshTickets() {
  co_await readTickets(true);
}

QCoro::Task<void> ForexSession::readTickets(bool joinRunning) {
  const QString wanted = activeAccountId();
  if (ticketsInFlight_.isRunning()) {
    if (joinRunning && ticketsInFlightAccountId_ == wanted && ticketsInFlightWrites_ == ticketWrites_) {
      co_await ticketsInFlight_;
      co_return;
    }
    // The running refresh asked for another account, or before a trade was written,
    // and will drop its answer, or it was asked for before what the caller needs to
    // see: one more refresh follows it, shared by everybody who asks while it waits.
    // A follow-up already running its own refresh may have asked for the account
    // before this one, so it is not joined.
    if (!ticketsFollowUp_.isRunning() || !ticketsFollowUpWaiting_) {
      ticketsFollowUpWaiting_ = true;
      ticketsFollowUp_ = SharedTask<void>(refreshAfter(ticketsInFlight_));
    }
    co_await ticketsFollowUp_;
    co_return;
  }
  ticketsInFlightAccountId_ = wanted;
  ticketsInFlightWrites_ = ticketWrites_;
  ticketsInFlightFrames_ = socket_->framesReceived();
  ticketsInFlight_ = SharedTask<void>(doRefreshTickets());
  co_await ticketsInFlight_;
}

QCoro::Task<void> ForexSession::refreshAfter(SharedTask<void> running) {
  auto alive = alive_;
  co_await running;  // never fails
  if (!*alive) co_return;
  ticketsFollowUpWaiting_ = false;
  co_await refreshTickets();
}

QCoro::Task<ForexSession::OrdersAnswer> ForexSession::readOrders(QString accountId) {
  OrdersAnswer answer;
  try {
    answer.orders = co_await service_->listOrders(accountId, kOpen);
  } catch (const std::exception& e) {
    answer.failure = errorMessageText(e);
    answer.accountNotFound = isAccountNotFound(e);
    if (answer.accountNotFound) answer.notFoundText = *answer.failure;
  } catch (...) {
    answer.failure = QString();
  }
  co_return answer;
}

QCoro::Task<void> ForexSession::doRefreshTickets() {
  if (!activeAccount_) {
    setOpenPositions({});
    pendingOrders_.clear();
    publishTickets(true);
    co_return;
  }
  const QString id = activeAccount_->id;
  const quint64 writes = ticketWrites_;
  auto alive = alive_;
  const std::shared_ptr<ForexWebSocketService> socket = socket_;
  runDetached(socket->ensurePositionsSocket());

  // Both requests run side by side; the orders one never fails.
  QCoro::Task<OrdersAnswer> ordersRequest = readOrders(id);
  QList<ForexPosition> positions;
  bool positionsOk = true;
  bool notFound = false;
  QString failure;
  try {
    positions = co_await service_->listPositions(id, kOpen);
  } catch (const std::exception& e) {
    positionsOk = false;
    failure = errorMessageText(e);
    notFound = isAccountNotFound(e);
    // A refused answer (too large, too many items) keeps what is held; say why.
    if (!notFound) {
      qCWarning(lcForexSession).noquote()
          << "positions refresh failed, the held positions stay:" << errorMessageText(e);
    }
  } catch (...) {
    positionsOk = false;
  }
  OrdersAnswer ordersAnswer = co_await ordersRequest;
  if (!*alive) co_return;
  if (!positionsOk || ordersAnswer.accountNotFound) {
    ticketsFailedFor(id, positionsOk ? ordersAnswer.notFoundText : failure);
  }
  // The backend does not know the account (closed, archived, or an id it never had):
  // the accounts held are stale, and are loaded again.
  if (notFound || ordersAnswer.accountNotFound) {
    accountNotFound(id);
    co_return;
  }
  QList<ForexOrder> orders = std::move(ordersAnswer.orders);
  // Pushes that came before these answers were ready and are still being read
  // apply first; pushes after them wait until the refresh has applied.
  co_await socket->framesReceivedSoFar();
  if (!*alive || !positionsOk) co_return;
  if (activeAccountId() != id || !activeAccount_) co_return;  // the account changed meanwhile
  accountFound(id);
  // A failed orders read keeps the orders held: one failure must not empty the book
  // (and invite placing them again). Said while none were read for the account.
  if (ordersAnswer.failure) ordersFailedFor(id, *ordersAnswer.failure);
  // A trade or a push written meanwhile: this list may predate it (a closed position
  // would come back), and the refresh that follows it brings the backend's list.
  if (ticketWrites_ != writes) co_return;

  // Filtered where they are and moved in: a list of 10,000 is never copied here.
  positions.removeIf([](const ForexPosition& p) { return !p.isLiveOpen(); });
  setOpenPositions(std::move(positions));
  bool firstLoad = ticketsAccountId_ != id || ticketsError_;
  if (!ordersAnswer.failure) {
    orders.removeIf([](const ForexOrder& o) { return o.type.toUpper() == u"MARKET"; });
    pendingOrders_ = std::move(orders);
    firstLoad = firstLoad || ordersAccountId_ != id || ordersError_;
    ordersAccountId_ = id;
    ordersError_.reset();
  }
  ticketsAccountId_ = id;
  ticketsError_.reset();
  publishTickets(true);
  if (firstLoad) emit ticketsLoadChanged();

  if (!openPositions_.isEmpty()) runDetached(socket_->subscribePrices(priceSymbolsForPositions(openPositions_)));
  // Subscribing thousands of ids takes milliseconds: that happens on the next turn,
  // once the window has painted the new list, for the positions held by then (a
  // push merged meanwhile has already told the socket its own ids).
  NextTurn turn;
  co_await turn;
  if (!*alive || activeAccountId() != id || !activeAccount_) co_return;
  // The socket sends its ids again on every (re)connection, so the same set needs no
  // new message; a backend that answers each one with a push would otherwise keep
  // the reloads going.
  if (socket_->positionsWanted() && sameIdSet(openPositions_, socket_->subscribedPositionIds())) co_return;
  const QStringList ids = idsOf(openPositions_);
  try {
    // Also with no positions: the socket then forgets its position ids.
    co_await socket_->subscribePositions(ids);
  } catch (...) {
    // The socket re-sends its subscriptions when it reconnects.
  }
}

void ForexSession::dropTicketsOfOtherAccount() {
  ticketsAccountId_.clear();
  ticketsError_.reset();
  ordersAccountId_.clear();
  ordersError_.reset();
  if (openPositions_.isEmpty() && pendingOrders_.isEmpty()) return;
  setOpenPositions({});
  pendingOrders_.clear();
  // Written too: a restart shows nothing of the other account as this one's.
  publishTickets(true);
  // The socket forgets their ids until this account's own arrive.
  runDetached(socket_->subscribePositions({}));
}

void ForexSession::ticketsFailedFor(const QString& accountId, const QString& message) {
  // Once loaded, a failed background read keeps the lists and says nothing.
  if (activeAccountId() != accountId || ticketsLoaded() || ticketsError_ == message) return;
  ticketsError_ = message;
  emit ticketsLoadChanged();
}

void ForexSession::ordersFailedFor(const QString& accountId, const QString& message) {
  // As for the positions: orders read before stay, and a failed read says nothing.
  if (activeAccountId() != accountId || ordersLoaded() || ordersError_ == message) return;
  ordersError_ = message;
  emit ticketsLoadChanged();
}

void ForexSession::publishTickets(bool persist) {
  if (persist) schedulePositionsCacheWrite();
  const QList<ForexPosition> positions = openPositions_;
  const QList<ForexOrder> orders = pendingOrders_;
  emit openPositionsStream(positions);
  positionsChange_.restart();
  emit pendingOrdersStream(orders);
}

bool positionBelongsTo(const ForexPosition& position, const std::optional<ForexAccount>& account) {
  if (!account || !position.accountId || position.accountId->isEmpty()) return true;
  return *position.accountId == account->id || *position.accountId == account->accountId;
}

bool ForexSession::belongsToActiveAccount(const ForexPosition& position) const {
  return positionBelongsTo(position, activeAccount_);
}

void ForexSession::setOpenPositions(QList<ForexPosition> positions) {
  // A whole list read (or dropped) replaces every level shown before its answer.
  unconfirmedLevels_.clear();
  releaseInBackground(std::exchange(openPositions_, std::move(positions)));
  positionIndexStale_ = true;
  positionsChange_.replacedAll();
}

const QHash<QString, qsizetype>& ForexSession::positionIndex() const {
  if (positionIndexStale_) {
    positionIndex_.clear();
    positionIndex_.reserve(openPositions_.size());
    // The first of a repeated id, as a search from the front would find it.
    for (qsizetype i = openPositions_.size() - 1; i >= 0; --i) positionIndex_.insert(openPositions_.at(i).id, i);
    positionIndexStale_ = false;
  }
  return positionIndex_;
}

ForexHeldPositions ForexSession::heldForMerge() const {
  const bool indexed = !positionIndexStale_;
  return ForexHeldPositions{.positions = openPositions_,
                            .index = indexed ? positionIndex_ : QHash<QString, qsizetype>(),
                            .indexed = indexed,
                            .account = activeAccount_,
                            .takesUnnamed = ticketsLoaded(),
                            .revision = positionsChange_.to};
}

bool ForexSession::mergeIncomingPositions(const QList<ForexPosition>& positions,
                                          std::shared_ptr<ForexPushMerge> prepared) {
  // A merge worked out where the frame was read holds while nothing changed the held
  // list or the account since; otherwise the push is merged here, in place.
  const auto sameAccount = [](const std::optional<ForexAccount>& a, const std::optional<ForexAccount>& b) {
    return a.has_value() == b.has_value() && (!a || (a->id == b->id && a->accountId == b->accountId));
  };
  // When the socket follows the held ids as they stand, it gets only what changed.
  const bool socketFollowsHeld = socket_->subscribedPositionIds().size() == openPositions_.size();
  ForexPushMerge merge;
  if (prepared && prepared->revision == positionsChange_.to && sameAccount(prepared->account, activeAccount_) &&
      prepared->takesUnnamed == ticketsLoaded()) {
    merge = std::move(*prepared);
    if (merge.changed) {
      releaseInBackground(std::exchange(openPositions_, std::move(merge.positions)));
      positionIndex_ = std::move(merge.index);
      positionIndexStale_ = false;
    }
  } else {
    ForexHeldPositions held = heldForMerge();
    // Moved in, so the merge changes them in place.
    held.positions = std::exchange(openPositions_, {});
    held.index = std::exchange(positionIndex_, {});
    merge = mergePushedPositions(std::move(held), positions);
    openPositions_ = std::move(merge.positions);
    positionIndex_ = std::move(merge.index);
    positionIndexStale_ = false;
  }
  lastPushRepeated_ = merge.repeated;
  // A pushed record is the backend's: its levels are the position's own.
  const bool levelsConfirmed = confirmPushedLevels(positions);
  if (!merge.changed) {
    if (levelsConfirmed) schedulePositionsCacheWrite();
    return false;
  }
  // A push that arrived after the read under way was asked: that read's answer may
  // predate it and would undo it, so it is dropped, and the read the push asks for
  // brings the backend's list. (One that arrived before is older than the answer.)
  if (!ticketsInFlight_.isRunning() || socket_->frameHandled() > ticketsInFlightFrames_) ++ticketWrites_;
  positionsChange_.append(std::move(merge.change));
  schedulePositionsCacheWrite();
  publishTickets(false);
  // The socket follows every id; a replaced record keeps its id.
  if (merge.addedIds.isEmpty() && merge.closedIds.isEmpty()) return true;
  if (socketFollowsHeld) {
    // The socket drops before it adds: one opened and closed within this push is
    // not followed, and one closed and opened again goes to the end, as here.
    merge.addedIds.removeIf([&](const QString& id) { return !positionIndex_.contains(id); });
    runDetached(socket_->followPositions(std::move(merge.addedIds), std::move(merge.closedIds)));
  } else {
    runDetached(socket_->subscribePositions(idsOf(openPositions_)));
  }
  return true;
}

void ForexSession::scheduleOrderEventRefresh() {
  // A burst of events closer than the delay leads to one refresh after the last. It
  // confirms what the events told, so it is a read that starts after them, never one
  // asked for before them and still under way.
  orderEventRefreshTimer_ =
      clock_.singleShot(kOrderEventRefreshDelayMs, this, [this] { runDetached(readTickets(false)); });
}

}  // namespace qv
