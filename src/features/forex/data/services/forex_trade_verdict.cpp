/*
 * Settles whether an order, level change, close or cancel took effect by listing the account's
 * rows again and comparing them with what was asked. An order is matched on its terms, since no id
 * came back for it, and ids held earlier tell its row from older ones; the other actions look for
 * a known id. The functions share no state, and a failed listing becomes unknown rather than an
 * exception. That difference matters to the trading code, which keeps the action's key on unknown
 * and ends it on the other two verdicts.
 */
#include "features/forex/data/services/forex_trade_verdict.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "core/utils/symbol_text.h"
#include "features/forex/data/services/forex_service.h"

namespace qv {

namespace {

const QString kOpen = QStringLiteral("OPEN");
// Absolute, in lots: 0.1 + 0.2 matches 0.3 despite binary rounding, while 0.01 and 0.02 stay
// apart.
constexpr double kLotsTolerance = 1e-8;

ForexTradeVerdict verdictOf(bool done) {
  return ForexTradeVerdict{.kind = done ? ForexTradeVerdict::taken : ForexTradeVerdict::notTaken};
}

// Prices as the backend keeps them may differ from the typed ones in the last bits.
bool samePrice(double a, double b) {
  // Relative above 1 and absolute below it: near 2000 the allowance is about 2e-6, near 0.5 it is
  // 1e-9.
  return std::abs(a - b) <= 1e-9 * std::max(1.0, std::abs(a));
}

// A level of 0 or less is no level.
bool sameLevel(const std::optional<double>& held, const std::optional<double>& wanted) {
  const bool heldSet = held && *held > 0;
  const bool wantedSet = wanted && *wanted > 0;
  if (heldSet != wantedSet) return false;
  // Two unset levels agree, so a held 0 matches a wanted none; the dereferences are reached only
  // when both are set.
  return !heldSet || samePrice(*held, *wanted);
}

bool sameEntry(const QString& symbol, const QString& side, double lots, const ForexOrderRequest& order) {
  return normalizeForexSymbol(symbol) == normalizeForexSymbol(order.symbol) && side.toUpper() == order.side.toUpper() &&
         std::abs(lots - order.lots) <= kLotsTolerance;
}

// The rows of the order: none proves it was not placed; one not held before its
// first send proves it was; rows that were all held before prove it was not.
template <class Row>
ForexTradeVerdict entryVerdict(const QList<Row>& rows, const std::optional<QSet<QString>>& heldBefore,
                               const std::function<Json(const Row&)>& entryOf) {
  for (const Row& row : rows) {
    // An empty set differs from none: with an empty set the first matching row is already new.
    // With A held before and rows A and B, B's entry is returned.
    if (heldBefore && !heldBefore->contains(row.id)) {
      return ForexTradeVerdict{.kind = ForexTradeVerdict::taken, .entry = entryOf(row)};
    }
  }
  // Without the earlier ids a matching row may be older than the order, so the answer is unknown.
  return ForexTradeVerdict{.kind =
                               rows.isEmpty() || heldBefore ? ForexTradeVerdict::notTaken : ForexTradeVerdict::unknown};
}

// A close or a cancel: done when the row is no longer listed.
template <class Row>
QCoro::Task<ForexTradeVerdict> goneVerdict(QCoro::Task<QList<Row>> reading, QString id) {
  try {
    const QList<Row> rows = co_await std::move(reading);
    // An empty list also counts as done, since none_of holds when there are no rows.
    co_return verdictOf(std::none_of(rows.cbegin(), rows.cend(), [&](const Row& row) { return row.id == id; }));
  } catch (...) {
  }
  // The default kind is unknown, so a failed read is not mistaken for a row that has gone.
  co_return ForexTradeVerdict{};
}

}  // namespace

QCoro::Task<ForexTradeVerdict> readOrderVerdict(std::shared_ptr<ForexService> service, ForexOrderRequest order,
                                                std::optional<QSet<QString>> heldBefore) {
  try {
    if (order.type.toUpper() == u"MARKET") {
      QList<ForexPosition> rows = co_await service->listPositions(order.accountId, kOpen);
      rows.removeIf(
          [&](const ForexPosition& p) { return !p.isLiveOpen() || !sameEntry(p.symbol, p.side, p.lots, order); });
      // The row type is spelled out because it cannot be deduced from a lambda passed as a
      // std::function.
      co_return entryVerdict<ForexPosition>(rows, heldBefore, [](const ForexPosition& p) {
        return Json{{"positionId", json::toStd(p.id)}, {"entryPrice", p.entryPrice}};
      });
    }
    QList<ForexOrder> rows = co_await service->listOrders(order.accountId, kOpen);
    rows.removeIf([&](const ForexOrder& o) {
      // Prices are compared only when both sides have one; a row without a price stays a
      // candidate.
      return !sameEntry(o.symbol, o.side, o.lots, order) || o.type.toUpper() != order.type.toUpper() ||
             (order.price && o.price && !samePrice(*o.price, *order.price));
    });
    co_return entryVerdict<ForexOrder>(rows, heldBefore, [](const ForexOrder& o) {
      Json entry{{"id", json::toStd(o.id)}};
      if (o.price) entry["price"] = *o.price;
      return entry;
    });
  } catch (...) {
  }
  co_return ForexTradeVerdict{};
}

QCoro::Task<ForexTradeVerdict> readLevelsVerdict(std::shared_ptr<ForexService> service, QString accountId,
                                                 QString positionId, std::optional<double> stopLoss,
                                                 std::optional<double> takeProfit) {
  try {
    const QList<ForexPosition> rows = co_await service->listPositions(accountId, kOpen);
    for (const ForexPosition& p : rows) {
      if (p.id != positionId) continue;
      // Both levels must match: if only the stop loss agrees, the change counts as not taken.
      co_return verdictOf(sameLevel(p.stopLossPrice, stopLoss) && sameLevel(p.takeProfitPrice, takeProfit));
    }
    co_return verdictOf(false);  // no longer open: its levels were not changed
  } catch (...) {
  }
  co_return ForexTradeVerdict{};
}

QCoro::Task<ForexTradeVerdict> readCloseVerdict(std::shared_ptr<ForexService> service, QString accountId,
                                                QString positionId) {
  return goneVerdict(service->listPositions(accountId, kOpen), positionId);
}

QCoro::Task<ForexTradeVerdict> readCancelVerdict(std::shared_ptr<ForexService> service, QString accountId,
                                                 QString orderId) {
  return goneVerdict(service->listOrders(accountId, kOpen), orderId);
}

}  // namespace qv
