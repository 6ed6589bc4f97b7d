#pragma once
// Profit of closed positions for the history tab and the position rows.

#include <QString>
#include <optional>

#include "features/forex/presentation/utils/forex_margin_calculator.h"

namespace qv {

struct ForexPosition;

// A finished trade worth listing in the history: "CLOSED" or "FILLED" (any case,
// trimmed) with a symbol and lots; deleted, cancelled and rejected ones are not.
bool isHistoryClosedPosition(const ForexPosition& position);

// The profit of a closed position in the account's currency: the server's profit
// when it is set and not 0. Otherwise worked out from the entry and exit (or
// current) price in the symbol's quote currency and turned into the account's as
// the live profit is: a USD-based pair at its own exit price, any other quote (US
// dollars for symbols that are not six-letter pairs) by `toAccount`. While that
// rate is not known: the server's profit, none when it gave none. Without prices:
// the server's profit or 0.
std::optional<double> displayClosedPositionPnl(const ForexPosition& position, const ForexCurrencyRate& toAccount);

// (exit - entry) for a buy, (entry - exit) for a sell, x lots x defaultContractSize,
// in the symbol's quote currency; 0 when a price or the lots are not positive or the
// prices are equal.
double computeClosedPnl(const QString& side, const QString& symbol, double entry, double exit, double lots);

// Contract size for closed profit: metals 100, coins 1 (ForexMarketHours::isCryptoSymbol),
// six-letter pairs 100000, everything else 1 (in that order, so SOLUSD is 1).
double defaultContractSize(const QString& symbol);

}  // namespace qv
