#pragma once
// How a market is named beside its symbol on every screen: its own name only
// when it has one that differs from the symbol.

#include <QString>
#include <QStringView>

#include "core/utils/symbol_text.h"

namespace qv {

// A market's own name, or empty when it has none or only repeats its symbol
// (markets without a name carry their symbol there): a name is never shown twice.
inline QString distinctMarketName(const QString& name, const QString& symbol) {
  const QString trimmed = name.trimmed();
  return trimmed.isEmpty() || sameForexSymbol(trimmed, symbol) ? QString() : trimmed;
}

// A title of the symbol, the separator and the market's name; the symbol alone
// when the name would only repeat it.
inline QString symbolWithName(const QString& symbol, const QString& name, QStringView separator) {
  const QString shown = distinctMarketName(name, symbol);
  return shown.isEmpty() ? symbol : QString(symbol).append(separator).append(shown);
}

}  // namespace qv
