/*
 * Symbols are compared in one compact form, so "EUR/USD" and "eurusd" count as the same.
 */
#include "features/forex/presentation/utils/forex_symbols.h"

#include "core/utils/symbol_text.h"

namespace qv {

QString normalizeForexSymbol(const QString& symbol) {
  return compactSymbol(symbol);
}

bool sameForexSymbol(const QString& a, const QString& b) {
  return normalizeForexSymbol(a) == normalizeForexSymbol(b);
}

}  // namespace qv
