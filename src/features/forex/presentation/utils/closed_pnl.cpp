/*
 * Decides which positions count as finished trades and works out the profit to display for them.
 * displayClosedPositionPnl prefers the stored profit; otherwise it takes computeClosedPnl's result
 * in the quote currency and multiplies it by the rate that closedProfitRate obtains through the
 * caller's toAccount. Nothing is kept between calls.
 */
#include "features/forex/presentation/utils/closed_pnl.h"

#include <cmath>

#include "core/utils/forex_market_hours.h"
#include "core/utils/symbol_text.h"
#include "features/forex/data/models/forex_position.h"

namespace qv {

bool isHistoryClosedPosition(const ForexPosition& position) {
  const QString status = position.status.toUpper().trimmed();
  for (const char16_t* dropped : {u"DELETED", u"CANCELLED", u"CANCELED", u"REJECTED"}) {
    if (status == QStringView(dropped)) return false;
  }
  if (position.symbol.trimmed().isEmpty()) return false;
  if (!(position.lots > 0)) return false;
  return status == u"CLOSED" || status == u"FILLED";
}

namespace {

// The rate that turns a closed position's profit in its quote currency into the
// account's currency; none while it is not known.
std::optional<double> closedProfitRate(const QString& symbol, double exit, const ForexCurrencyRate& toAccount) {
  if (!toAccount) return std::nullopt;
  const QString s = normalizeForexSymbol(symbol);
  if (!isSixAsciiLetters(s) || s.endsWith(u"USD")) return toAccount(QStringLiteral("USD"));
  // A USD-based pair's price is its quote currency per dollar: the exit price
  // turns the profit back into dollars.
  if (s.startsWith(u"USD")) {
    const auto usd = toAccount(QStringLiteral("USD"));
    // The division needs a positive exit: computeClosedPnl gives 0 for an exit of 0 or less, and
    // the caller returns on that before asking for a rate. A USDJPY buy of 1 lot from 150 to 151
    // earns 100000 yen; with a dollar rate of 1 the factor is 1/151, about 662.25 in the account.
    return usd ? std::optional(*usd / exit) : std::nullopt;
  }
  return toAccount(s.right(3));
}

}  // namespace

std::optional<double> displayClosedPositionPnl(const ForexPosition& position, const ForexCurrencyRate& toAccount) {
  if (position.profit && *position.profit != 0) return position.profit;
  const std::optional<double> exit = position.exitPrice ? position.exitPrice : position.currentPrice;
  if (!exit || !(position.entryPrice > 0) || !(position.lots > 0)) return position.profit.value_or(0);
  const double inQuote = computeClosedPnl(position.side, position.symbol, position.entryPrice, *exit, position.lots);
  if (inQuote == 0) return 0.0;
  const std::optional<double> rate = closedProfitRate(position.symbol, *exit, toAccount);
  // The stored profit is empty or 0 by now, so an unusable rate shows as unknown or 0, not as an
  // unconverted amount.
  if (!rate || !std::isfinite(*rate) || !(*rate > 0)) return position.profit;
  return inQuote * *rate;
}

double computeClosedPnl(const QString& side, const QString& symbol, double entry, double exit, double lots) {
  if (entry <= 0 || exit <= 0 || lots <= 0) return 0;
  if (std::fabs(entry - exit) < 1e-12) return 0;
  // Any side other than SELL, in any case, counts as a buy.
  const double move = side.toUpper() == u"SELL" ? entry - exit : exit - entry;
  return move * lots * defaultContractSize(symbol);
}

double defaultContractSize(const QString& symbol) {
  const QString s = symbol.toUpper();
  // Metals are tested first because XAUUSD is also six letters and would otherwise pass for a
  // currency pair.
  for (const char16_t* metal : {u"XAU", u"XAG", u"XPT", u"XPD"}) {
    if (s.startsWith(QStringView(metal))) return 100;
  }
  if (ForexMarketHours::isCryptoSymbol(s)) return 1;
  if (isSixAsciiLetters(s)) return 100000;
  return 1;
}

}  // namespace qv
