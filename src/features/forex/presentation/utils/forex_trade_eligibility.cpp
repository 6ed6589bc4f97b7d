/*
 * Answers whether an order may go out, as a sentence for the trader or none. The free function
 * first turns the account and the symbol list into two flags, then hands everything to the class,
 * whose checks run in order and stop at the first failure. Quote freshness is measured against the
 * clock passed in. The status line at the end shares the "checking" text with those checks.
 */
#include "features/forex/presentation/utils/forex_trade_eligibility.h"

#include <QLocale>
#include <cmath>

#include "core/utils/symbol_text.h"

namespace qv {

namespace {

bool isPositiveFinite(double x) {
  return std::isfinite(x) && x > 0;
}

}  // namespace

std::optional<QString> ForexTradeEligibility::disabledReason(
    bool accountActive, const std::optional<ForexMarketStatus>& status, std::optional<double> orderPrice,
    const QString& orderType, bool symbolEnabled, const std::optional<ForexPriceTick>& tick, double freeMargin,
    double lots, std::optional<double> requiredMargin, bool tradingHalted, const Clock& clock) {
  // The order decides which sentence is seen when several apply: a closed market hides a stale
  // quote, and a stale quote hides a bad lot size.
  if (!accountActive) return kNoActiveAccount;
  if (!symbolEnabled) return kSymbolNotEnabled;
  if (!status) return kCheckingMarketStatus;
  if (!status->isOpen) return kMarketClosed;
  if (tradingHalted) return kTradingHalted;
  if (!hasFreshCoherentQuote(tick, clock)) return kNoFreshQuote;
  if (!isPositiveFinite(lots)) return kInvalidLots;
  // Any type other than MARKET, in whatever case, counts as pending and must bring its own price;
  // a market order's price is ignored.
  const bool pending = orderType.toUpper() != u"MARKET";
  if (pending && !(orderPrice && isPositiveFinite(*orderPrice))) return kInvalidOrderPrice;
  if (!requiredMargin) return std::nullopt;
  // With 100.00 free, 100.005 required still passes and 100.02 is refused. A margin that is
  // negative or not finite is refused as well.
  if (!std::isfinite(*requiredMargin) || *requiredMargin < 0 || *requiredMargin > freeMargin + kMarginTolerance) {
    return kInsufficientMargin;
  }
  return std::nullopt;
}

bool ForexTradeEligibility::hasFreshCoherentQuote(const std::optional<ForexPriceTick>& tick, const Clock& clock) {
  if (!tick || !tick->bid || !tick->ask || !tick->timestamp) return false;
  const double bid = *tick->bid;
  const double ask = *tick->ask;
  // Equal bid and ask pass; only a bid above the ask is refused.
  if (!isPositiveFinite(bid) || !isPositiveFinite(ask) || bid > ask) return false;
  // Negative when the tick is stamped ahead of the local clock. Both limits are included: -5000
  // and 30000 pass, 30001 does not.
  const qint64 age = clock.nowMs() - *tick->timestamp;
  return age >= -kQuoteAheadMs && age <= kQuoteMaxAgeMs;
}

std::optional<QString> forexTradeDisabledReason(const std::optional<ForexAccount>& account,
                                                const QStringList& allowedSymbols,
                                                const std::optional<ForexMarketStatus>& marketStatus,
                                                bool symbolListApplies, const QString& symbol,
                                                const std::optional<ForexPriceTick>& tick, double freeMargin,
                                                double lots, std::optional<double> requiredMargin, bool tradingHalted,
                                                const ForexOrderIntent& order, const Clock& clock) {
  // Starts enabled when the list does not apply; when it does, an empty list refuses every symbol.
  bool symbolEnabled = !symbolListApplies;
  if (!symbolEnabled) {
    const QString wanted = normalizeForexSymbol(symbol);
    for (const QString& allowed : allowedSymbols) {
      if (normalizeForexSymbol(allowed) == wanted) {
        symbolEnabled = true;
        break;
      }
    }
  }
  return ForexTradeEligibility::disabledReason(isActiveForexAccount(account), marketStatus, order.orderPrice,
                                               order.orderType, symbolEnabled, tick, freeMargin, lots, requiredMargin,
                                               tradingHalted, clock);
}

bool isActiveForexAccount(const std::optional<ForexAccount>& account) {
  return account && account->isTradable();
}

QString formatForexMarketStatus(const std::optional<ForexMarketStatus>& status) {
  if (!status) return ForexTradeEligibility::kCheckingMarketStatus;
  const QString separator = QStringLiteral(" \u00B7 ");
  const QString word = status->isOpen ? QStringLiteral("Open") : QStringLiteral("Closed");
  const std::optional<QDateTime>& moment = status->isOpen ? status->nextClose : status->nextOpen;
  // Without a usable moment the line keeps just the word and the time zone.
  if (!moment || !moment->isValid()) return word + separator + status->timezone;
  const QString verb = status->isOpen ? QStringLiteral("closes") : QStringLiteral("opens");
  // The moment is shown in the device's time zone, hence the word "local"; the time zone at the
  // end of the line is the one from the status.
  const QString when = QLocale().toString(moment->toLocalTime(), QStringLiteral("MMM d, HH:mm"));
  return word + separator + verb + u' ' + when + QStringLiteral(" local") + separator + status->timezone;
}

}  // namespace qv
