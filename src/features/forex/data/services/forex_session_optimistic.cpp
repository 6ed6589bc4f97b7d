// Optimistic trade updates: an accepted order, modification or close shows at
// once; the next ticket refresh replaces the guess with the server's lists.
#include <cmath>

#include "core/async/detached.h"
#include "core/utils/symbol_text.h"
#include "features/forex/data/services/forex_held_positions.h"
#include "features/forex/data/services/forex_session.h"
#include "features/forex/data/services/forex_web_socket_service.h"

namespace qv {

namespace {

constexpr double kLotsTolerance = 1e-8;
const QString kPositionPlaceholder = QStringLiteral("opt-pos-");
const QString kOrderPlaceholder = QStringLiteral("opt-ord-");

// The value under `key` when it is a JSON number (text does not count).
std::optional<double> numberAt(const Json& result, std::string_view key) {
  const Json* v = json::find(result, key);
  if (!v || !v->is_number()) return std::nullopt;
  return v->get<double>();
}

std::optional<double> positivePriceAt(const Json& result) {
  const auto price = numberAt(result, "price");
  if (price && *price > 0) return price;
  return std::nullopt;
}

// An id given as text or number; an empty one counts as none.
std::optional<QString> idAt(const Json& result, std::initializer_list<std::string_view> keys) {
  auto id = json::textOrNull(json::firstOf(result, keys));
  if (id && id->isEmpty()) return std::nullopt;
  return id;
}

}  // namespace

bool isTemporaryPosition(const ForexPosition& position) {
  return position.id.startsWith(kPositionPlaceholder);
}

QString ForexSession::applyOptimisticEntryFromOrderResult(const Json& orderResult, const QString& accountId,
                                                          std::optional<qint64> leverage, const QString& orderType,
                                                          const QString& side, double requestedPrice, double lots,
                                                          const QString& symbol, std::optional<double> stopLossPrice,
                                                          std::optional<double> takeProfitPrice) {
  // Placed for an account no longer active (the trader switched while it was under
  // way, or it is gone and the trader is choosing): it belongs to that account's
  // lists, read when it is active again.
  if (!activeAccount_ ||
      (!accountId.isEmpty() && accountId != activeAccount_->id && accountId != activeAccount_->accountId)) {
    return {};
  }
  ++ticketWrites_;
  const QString type = orderType.toUpper();
  const QString sideUpper = side.toUpper();
  const QString sym = normalizeForexSymbol(symbol);
  const qint64 nowMs = clock_.nowMs();
  const QDateTime now = QDateTime::fromMSecsSinceEpoch(nowMs);
  const Json& result = orderResult.is_object() ? orderResult : Json::object();

  if (type == u"MARKET") {
    const QString id = idAt(result, {"positionId", "id"}).value_or(kPositionPlaceholder + QString::number(nowMs));
    double entry = requestedPrice;
    if (const auto e = numberAt(result, "entryPrice")) {
      entry = *e;
    } else if (const auto o = numberAt(result, "openPrice")) {
      entry = *o;
    } else if (const auto p = positivePriceAt(result)) {
      entry = *p;
    }
    if (!(entry > 0)) return {};

    ForexPosition position;
    position.id = id;
    position.accountId = accountId;
    position.symbol = sym;
    position.side = sideUpper;
    position.lots = lots;
    position.entryPrice = entry;
    position.currentPrice = entry;
    position.profit = 0.0;
    position.stopLossPrice = stopLossPrice;
    position.takeProfitPrice = takeProfitPrice;
    position.openedAt = now;
    position.status = QStringLiteral("OPEN");
    position.leverage =
        leverage ? leverage
                 : (activeAccount_ && activeAccount_->leverage ? activeAccount_->leverage : std::optional<qint64>(100));

    // An earlier placeholder of this very order gives way to the new record.
    // Checked over the whole book on every fill: the cheapest tests go first.
    const auto earlierGuess = [&](const ForexPosition& p) {
      return std::abs(p.lots - lots) <= kLotsTolerance && p.id.startsWith(kPositionPlaceholder) && p.id != id &&
             p.symbol == sym && p.side == sideUpper;
    };
    // The socket follows the held ids as they stand (it is told of every change):
    // then only this change goes to it, not a list of every id built again.
    const bool socketFollowsHeld = socket_->subscribedPositionIds().size() == openPositions_.size();
    bool guessesDropped = false;
    if (std::any_of(openPositions_.cbegin(), openPositions_.cend(), earlierGuess)) {
      openPositions_.removeIf([&](const ForexPosition& p) {
        if (!earlierGuess(p)) return false;
        positionsChange_.dropped(p);
        return true;
      });
      positionIndexStale_ = true;
      guessesDropped = true;
    }
    // A known id keeps its place; a new one goes to the end.
    bool added = false;
    if (const auto known = positionIndex().constFind(id); known != positionIndex().cend()) {
      positionsChange_.replaced(openPositions_.at(*known), position);
      openPositions_[*known] = position;
    } else {
      positionIndex_.insert(id, openPositions_.size());
      openPositions_.append(position);
      positionsChange_.took(position);
      added = true;
    }
    publishTickets(true);

    runDetached(socket_->subscribePrices({sym}));
    if (socketFollowsHeld && !guessesDropped) {
      if (added) runDetached(socket_->followPositions({id}, {}));
    } else {
      QStringList ids;
      ids.reserve(openPositions_.size());
      for (const ForexPosition& p : openPositions_) ids.append(p.id);
      runDetached(socket_->subscribePositions(ids));
    }
    return id;
  }

  const QString id = idAt(result, {"id"}).value_or(kOrderPlaceholder + QString::number(nowMs));
  const double price = positivePriceAt(result).value_or(requestedPrice);
  if (!(price > 0)) return {};
  ForexOrder order;
  order.id = id;
  order.symbol = sym;
  order.side = sideUpper;
  order.type = type;
  order.lots = lots;
  order.price = price;
  order.stopLossPrice = stopLossPrice;
  order.takeProfitPrice = takeProfitPrice;
  order.status = QStringLiteral("OPEN");
  order.createdAt = now;

  InsertionOrderedMap<QString, ForexOrder> held;
  for (const ForexOrder& o : pendingOrders_) held.insert(o.id, o);
  held.insert(id, order);
  pendingOrders_ = held.values();
  publishTickets(true);
  return id;
}

void ForexSession::applyOptimisticModify(const QString& positionId, std::optional<double> stopLossPrice,
                                         std::optional<double> takeProfitPrice, bool clearStopLoss,
                                         bool clearTakeProfit) {
  ++ticketWrites_;
  const auto known = positionIndex().constFind(positionId);
  if (known == positionIndex().cend()) return;
  // Shown before the backend answers: the cache keeps the levels it last confirmed
  // (those held before the first change it has not answered yet).
  if (!unconfirmedLevels_.contains(positionId)) {
    const ForexPosition& held = openPositions_.at(*known);
    unconfirmedLevels_.insert(positionId, ConfirmedLevels{held.stopLossPrice, held.takeProfitPrice});
  }
  const ConfirmedLevels levels = unconfirmedLevels_.value(positionId);
  bool backToConfirmed = true;
  // In place; a list naming the id twice has both changed.
  for (qsizetype i = *known; i < openPositions_.size(); ++i) {
    if (openPositions_.at(i).id != positionId) continue;
    ForexPosition& p = openPositions_[i];
    const ForexPosition before = p;
    if (clearStopLoss) {
      p.stopLossPrice.reset();
    } else if (stopLossPrice) {
      p.stopLossPrice = stopLossPrice;
    }
    if (clearTakeProfit) {
      p.takeProfitPrice.reset();
    } else if (takeProfitPrice) {
      p.takeProfitPrice = takeProfitPrice;
    }
    positionsChange_.replaced(before, p);
    backToConfirmed = backToConfirmed && p.stopLossPrice == levels.stopLoss && p.takeProfitPrice == levels.takeProfit;
  }
  // Put back as confirmed (a refusal): nothing is left to answer for.
  if (backToConfirmed) unconfirmedLevels_.remove(positionId);
  publishTickets(true);
}

void ForexSession::confirmLevels(const QString& positionId) {
  if (unconfirmedLevels_.remove(positionId)) schedulePositionsCacheWrite();
}

bool ForexSession::confirmPushedLevels(const QList<ForexPosition>& pushed) {
  if (unconfirmedLevels_.isEmpty()) return false;
  bool confirmed = false;
  for (const ForexPosition& p : pushed) {
    if (belongsToActiveAccount(p) && unconfirmedLevels_.remove(p.id)) confirmed = true;
  }
  return confirmed;
}

void ForexSession::applyOptimisticClose(const QString& positionId) {
  ++ticketWrites_;
  if (!positionIndex().contains(positionId)) return;
  dropHeldPositions(openPositions_, positionIndex_, {positionId}, positionsChange_);
  unconfirmedLevels_.remove(positionId);
  socket_->forgetPosition(positionId);
  publishTickets(true);
}

void ForexSession::applyOptimisticCancel(const QString& orderId) {
  ++ticketWrites_;
  QList<ForexOrder> rest;
  for (const ForexOrder& o : pendingOrders_) {
    if (o.id != orderId) rest.append(o);
  }
  if (rest.size() == pendingOrders_.size()) return;
  pendingOrders_ = rest;
  publishTickets(false);  // the cache holds positions only
}

void ForexSession::withdrawOptimisticEntry(const QString& id) {
  // Not a trade written: nothing was placed, so a read under way still brings the
  // backend's lists as they stand.
  if (id.startsWith(kPositionPlaceholder) && positionIndex().contains(id)) {
    dropHeldPositions(openPositions_, positionIndex_, {id}, positionsChange_);
    socket_->forgetPosition(id);
    publishTickets(true);
    return;
  }
  if (!id.startsWith(kOrderPlaceholder)) return;
  if (pendingOrders_.removeIf([&](const ForexOrder& o) { return o.id == id; }) > 0) publishTickets(false);
}

QCoro::Task<void> ForexSession::refreshTicketsAfterOrder() {
  // What the backend holds since the action's answer: a read under way may have been
  // answered before it.
  co_await readTickets(false);
}

}  // namespace qv
