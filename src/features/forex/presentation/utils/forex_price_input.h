#pragma once
// Reading and stepping the prices a trader types: one pip of a market and the
// lenient reading of a price field ("1,0850" is 1.085).

#include <QString>
#include <optional>

namespace qv {

// One pip for a market showing `digits` decimals: the last decimal, or the one
// before it with four decimals or more (0.0001 for 5 digits, 0.001 for 3, 0.01 for 2).
double forexPipFor(int digits);

// The text trimmed, with every "," read as "."; none when it is no finite number.
std::optional<double> readForexNumber(const QString& text);

}  // namespace qv
