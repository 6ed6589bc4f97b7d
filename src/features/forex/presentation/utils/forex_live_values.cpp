/*
 * Values open positions and orders from the latest ticks. A tick is looked up by normalized symbol
 * and passes the market-hours rule before it may count; the position's price and profit are then
 * both taken from that tick, or worked out without one. Account totals add up the same
 * per-position profit, so a row and its total follow one rule. The session supplies the profit,
 * conversion rates and contract sizes, and nothing is stored here.
 */
#include "features/forex/presentation/utils/forex_live_values.h"

#include "core/utils/forex_market_hours.h"
#include "core/utils/symbol_text.h"
#include "features/forex/data/services/forex_session.h"
#include "features/forex/data/services/forex_web_socket_service.h"

namespace qv {

std::optional<ForexPriceTick> liveTickFor(const ForexLatestPrices& latest, const QString& symbol, const Clock& clock) {
  // The map is searched by the normalized symbol, so its keys must be in that same form; the
  // market-hours rule below gets the symbol as given.
  const auto it = latest.constFind(normalizeForexSymbol(symbol));
  if (it == latest.constEnd()) return std::nullopt;
  if (!ForexMarketHours::useLiveRetailTick(symbol, clock)) return std::nullopt;
  return *it;
}

std::optional<double> livePositionPrice(const ForexPosition& position, const std::optional<ForexPriceTick>& liveTick) {
  if (!liveTick) return position.currentPrice;
  // A position is valued at the side it would close on: a buy is closed by selling at the bid, a
  // sell by buying at the ask.
  return position.isBuy() ? liveTick->bidOrPrice() : liveTick->askOrPrice();
}

ForexPosition liveValuedPosition(const ForexSession& session, const ForexPosition& position,
                                 const ForexLatestPrices& latest, const Clock& clock) {
  // Looked up once, so the price and the profit of the copy come from the same tick.
  const std::optional<ForexPriceTick> tick = liveTickFor(latest, position.symbol, clock);
  return position.copyWith(livePositionPrice(position, tick), session.pnlForPosition(position, tick));
}

double livePositionProfit(const ForexSession& session, const ForexPosition& position, const ForexLatestPrices& latest,
                          const Clock& clock) {
  return session.pnlForPosition(position, liveTickFor(latest, position.symbol, clock));
}

QList<ForexPosition> positionsOfAccount(const QList<ForexPosition>& positions,
                                        const std::optional<ForexAccount>& account) {
  if (!account) return positions;
  QList<ForexPosition> kept;
  for (const ForexPosition& p : positions) {
    if (positionBelongsTo(p, account)) kept.append(p);
  }
  return kept;
}

std::optional<double> accountFloatingProfit(const ForexSession& session, const ForexLatestPrices& latest,
                                            const std::optional<ForexAccount>& account, const Clock& clock) {
  // Tells "no positions" from a sum of zero: profits of 5 and -5 give 0, while an account without
  // positions gives none.
  bool any = false;
  double total = 0;
  for (const ForexPosition& p : session.openPositions()) {
    if (!positionBelongsTo(p, account)) continue;
    any = true;
    total += livePositionProfit(session, p, latest, clock);
  }
  if (!any) return std::nullopt;
  return total;
}

std::optional<double> activeFloatingPnl(const ForexSession* session, const ForexWebSocketService* socket,
                                        const Clock& clock) {
  if (!session) return std::nullopt;
  // An empty price map makes every tick lookup fail, so each profit is asked for without a tick.
  return accountFloatingProfit(*session, socket ? socket->latestPrices() : ForexLatestPrices(),
                               session->activeAccount(), clock);
}

ForexCurrencyRate accountCurrencyRate(const ForexSession& session, const std::optional<ForexAccount>& account) {
  const QString currency =
      account && !account->currency.trimmed().isEmpty() ? account->currency : QStringLiteral("USD");
  // The session is held by reference and must outlive the returned function; the currency is
  // copied, so the account need not.
  return [&session, currency](const QString& from) { return session.conversionRate(from, currency); };
}

std::optional<double> orderMargin(const ForexSession& session, const std::optional<ForexAccount>& account,
                                  const QString& symbol, double lots, double price) {
  constexpr qint64 kDefaultLeverage = 100;
  // The default covers both a missing account and an account without a leverage.
  const qint64 leverage = account ? account->leverage.value_or(kDefaultLeverage) : kDefaultLeverage;
  // For example, 1 lot of EURUSD at 1.10 with a contract size of 100000, leverage 100 and a rate
  // of 1 needs 1 * 1.10 * 100000 / 100 = 1100.
  return ForexMarginCalculator::calculate(static_cast<int>(leverage), symbol, accountCurrencyRate(session, account),
                                          session.contractSizeFor(symbol), lots, price);
}

}  // namespace qv
