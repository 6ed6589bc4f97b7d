/*
 * Splits a futures symbol at its first slash: in "BTC/USDT" the slash is at 3, giving "USDT".
 */
#include "features/exchange/domain/entities/futures_entities.h"

namespace qv::exchange {

std::optional<QString> futuresQuoteCurrency(const QString& symbol) {
  const qsizetype slash = symbol.indexOf(u'/');
  // "BTC/" has its slash at 3 and size 4, so nothing follows it and the result is none.
  if (slash < 0 || slash + 1 >= symbol.size()) return std::nullopt;
  return symbol.mid(slash + 1);
}

}  // namespace qv::exchange
