#pragma once
// How many decimals a symbol's prices show.

#include <QString>
#include <optional>

namespace qv {

// The market's precision when it is above 0 (at most 8); otherwise the symbol's
// usual decimals: JPY pairs and silver 3, gold, BTC and ETH 2, everything else 5.
int forexPriceDigits(const QString& symbol, std::optional<int> precision = std::nullopt);

}  // namespace qv
