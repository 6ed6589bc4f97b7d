#include "features/forex/data/models/forex_position.h"

namespace qv {

namespace {

// Works on the raw object: the server's own "status" decides, not the derived one,
// so a position with "closedAt" but "status" "OPEN" is still resolved as open.
std::optional<double> resolveProfit(const Json& j) {
  const QString status = json::text(json::find(j, "status"), QStringLiteral("OPEN")).toUpper();
  const auto realized =
      json::numberOrNull(json::firstOf(j, {"realizedPnl", "realized_pnl", "profit", "pnl", "netPnl"}));
  if (status != u"CLOSED") {
    const auto unrealized = json::numberOrNull(json::firstOf(j, {"unrealizedPnl", "unrealized_pnl"}));
    return unrealized ? unrealized : realized;
  }
  // A closed position keeps the server's own figure, none when it gave none: worked
  // out from its prices it would be in the quote currency, which the history turns
  // into the account's with the live rates (closed_pnl.h).
  return realized;
}

}  // namespace

ForexPosition ForexPosition::fromJson(const Json& j) {
  ForexPosition p;
  p.id = json::text(json::find(j, "id"));
  p.accountId = json::textOrNull(json::firstOf(j, {"accountId", "account_id"}));
  p.symbol = json::text(json::find(j, "symbol"));
  p.side = json::text(json::find(j, "side"), p.side);
  p.lots = json::numberOrZero(json::firstOf(j, {"lots", "volume", "size"}));
  p.entryPrice = json::numberOrZero(json::firstOf(j, {"entryPrice", "openPrice"}));
  p.currentPrice = json::numberOrNull(json::firstOf(j, {"currentPrice", "exitPrice"}));
  p.profit = resolveProfit(j);
  p.swap = json::numberOrNull(json::find(j, "swap"));
  p.commission = json::numberOrNull(json::find(j, "commission"));
  p.stopLossPrice = json::numberOrNull(json::firstOf(j, {"stopLossPrice", "stopLoss"}));
  p.takeProfitPrice = json::numberOrNull(json::firstOf(j, {"takeProfitPrice", "takeProfit"}));
  p.exitPrice = json::numberOrNull(json::firstOf(j, {"exitPrice", "closePrice"}));
  p.openedAt = json::dateTimeFromIsoOrEpochMs(json::firstOf(j, {"openedAt", "createdAt", "openTime"}));
  p.closedAt = json::dateTimeFromIsoOrEpochMs(json::firstOf(j, {"closedAt", "closed_at", "closeTime"}));
  // The server's own status comes first: a closing time turns only an "OPEN" (or a
  // missing) status into "CLOSED", so a cancelled position that carries one stays cancelled.
  const QString given = json::text(json::find(j, "status")).trimmed();
  const bool givenOpen = given.isEmpty() || given.toUpper() == u"OPEN";
  p.status = p.closedAt && givenOpen ? QStringLiteral("CLOSED") : given.isEmpty() ? p.status : given;
  p.leverage = json::wholeNumber(json::find(j, "leverage"));
  return p;
}

Json ForexPosition::toJson() const {
  using json::orNull;
  Json j = Json::object();
  j["id"] = json::toStd(id);
  j["accountId"] = orNull(accountId);
  j["symbol"] = json::toStd(symbol);
  j["side"] = json::toStd(side);
  j["lots"] = lots;
  j["entryPrice"] = entryPrice;
  j["openPrice"] = entryPrice;
  j["currentPrice"] = orNull(currentPrice);
  j["unrealizedPnl"] = orNull(profit);
  j["profit"] = orNull(profit);
  j["swap"] = orNull(swap);
  j["commission"] = orNull(commission);
  j["stopLossPrice"] = orNull(stopLossPrice);
  j["takeProfitPrice"] = orNull(takeProfitPrice);
  j["exitPrice"] = orNull(exitPrice);
  j["openedAt"] = orNull(openedAt);
  j["closedAt"] = orNull(closedAt);
  j["status"] = json::toStd(status);
  j["leverage"] = orNull(leverage);
  return j;
}

bool ForexPosition::isBuy() const {
  // The backend sends the side in capitals: those are told apart without a copy.
  return side == u"BUY" || (side != u"SELL" && side.toUpper() == u"BUY");
}

bool ForexPosition::isLiveOpen() const {
  static const QStringList ended = {QStringLiteral("CLOSED"), QStringLiteral("CLOSE"), QStringLiteral("CANCELED"),
                                    QStringLiteral("CANCELLED")};
  return !closedAt && !ended.contains(status, Qt::CaseInsensitive);
}

ForexPosition ForexPosition::copyWith(std::optional<double> newCurrentPrice, double newProfit) const {
  ForexPosition copy = *this;
  if (newCurrentPrice) copy.currentPrice = newCurrentPrice;
  copy.profit = newProfit;
  return copy;
}

}  // namespace qv
