#pragma once
// Symbol comparisons shared by the chart page and the order ticket.

#include <QString>

namespace qv {

// Every whitespace character, "/", "-" and "_" removed, then upper-cased.
QString normalizeForexSymbol(const QString& symbol);
bool sameForexSymbol(const QString& a, const QString& b);

}  // namespace qv
