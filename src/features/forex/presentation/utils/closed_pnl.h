#pragma once
// Profit of closed positions for the history tab and the position rows.

#include <QString>

namespace qv {

struct ForexPosition;

// A finished trade worth listing in the history: "CLOSED" or "FILLED" (any case,
// trimmed) with a symbol and lots; deleted, cancelled and rejected ones are not.
bool isHistoryClosedPosition(const ForexPosition& position);

// The server's profit when it is set and not 0; otherwise worked out from the
// entry and exit (or current) price; otherwise the server's profit or 0.
double displayClosedPositionPnl(const ForexPosition& position);

// (exit - entry) for a buy, (entry - exit) for a sell, x lots x defaultContractSize;
// 0 when a price or the lots are not positive or the prices are equal.
double computeClosedPnl(const QString& side, const QString& symbol, double entry, double exit, double lots);

// Contract size for closed profit: metals 100, coins 1 (ForexMarketHours::isCryptoSymbol),
// six-letter pairs 100000, everything else 1 (in that order, so SOLUSD is 1).
double defaultContractSize(const QString& symbol);

}  // namespace qv
