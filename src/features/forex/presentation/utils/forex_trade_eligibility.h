#pragma once
// Whether an order may be sent now and, if not, the one sentence that says why;
// plus the market status line of the symbol properties.

#include <QString>
#include <QStringList>
#include <optional>

#include "core/time/clock.h"
#include "features/forex/data/models/forex_account.h"
#include "features/forex/data/models/forex_market_status.h"
#include "features/forex/data/models/forex_price_tick.h"

namespace qv {

// The order being checked: its type ("MARKET" or a pending type) and, for a
// pending order, its price.
struct ForexOrderIntent {
  std::optional<double> orderPrice;
  QString orderType = QStringLiteral("MARKET");
};

class ForexTradeEligibility {
 public:
  static inline const QString kNoActiveAccount = QStringLiteral("Select an active trading account");
  static inline const QString kSymbolNotEnabled = QStringLiteral("Symbol is not enabled for this account");
  static inline const QString kCheckingMarketStatus = QStringLiteral("Checking market status");
  static inline const QString kMarketClosed = QStringLiteral("Market is closed");
  static inline const QString kTradingHalted = QStringLiteral("Trading is temporarily halted");
  static inline const QString kNoFreshQuote = QStringLiteral("Waiting for a fresh bid/ask quote");
  static inline const QString kInvalidLots = QStringLiteral("Enter a valid lot size");
  static inline const QString kInvalidOrderPrice = QStringLiteral("Enter a valid order price");
  static inline const QString kInsufficientMargin = QStringLiteral("Insufficient free margin");

  // A quote may be up to 5 s ahead of the local clock or up to 30 s old.
  static constexpr qint64 kQuoteAheadMs = 5'000;
  static constexpr qint64 kQuoteMaxAgeMs = 30'000;
  // Rounding slack when comparing the required with the free margin.
  static constexpr double kMarginTolerance = 0.01;

  // The first reason a trade is refused, in a fixed order; none when it is allowed.
  // A required margin that is not known (no rate for the symbol's currency) is not
  // checked: the server decides.
  static std::optional<QString> disabledReason(bool accountActive, const std::optional<ForexMarketStatus>& status,
                                               std::optional<double> orderPrice, const QString& orderType,
                                               bool symbolEnabled, const std::optional<ForexPriceTick>& tick,
                                               double freeMargin, double lots, std::optional<double> requiredMargin,
                                               bool tradingHalted, const Clock& clock = Clock::system());

  // Bid and ask present, positive, not crossed, and stamped within the freshness window.
  static bool hasFreshCoherentQuote(const std::optional<ForexPriceTick>& tick, const Clock& clock = Clock::system());
};

// The first reason why a trade of `lots` of `symbol` is refused, or none. The
// symbol is enabled when the list does not apply yet (no markets loaded) or
// holds it, compared without regard to case.
std::optional<QString> forexTradeDisabledReason(
    const std::optional<ForexAccount>& account, const QStringList& allowedSymbols,
    const std::optional<ForexMarketStatus>& marketStatus, bool symbolListApplies, const QString& symbol,
    const std::optional<ForexPriceTick>& tick, double freeMargin, double lots, std::optional<double> requiredMargin,
    bool tradingHalted, const ForexOrderIntent& order = {}, const Clock& clock = Clock::system());

// False for none; otherwise whether the account's status allows trading.
bool isActiveForexAccount(const std::optional<ForexAccount>& account);

// "Open · closes Dec 11, 23:00 local · UTC", "Closed · UTC", or
// "Checking market status" while the status is unknown.
QString formatForexMarketStatus(const std::optional<ForexMarketStatus>& status);

}  // namespace qv
