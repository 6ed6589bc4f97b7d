#include "features/forex/presentation/utils/closed_pnl.h"

#include <cmath>

#include "core/utils/symbol_text.h"

namespace qv {

double computeClosedPnl(const QString& side, const QString& symbol, double entry, double exit, double lots) {
  if (entry <= 0 || exit <= 0 || lots <= 0) return 0;
  if (std::fabs(entry - exit) < 1e-12) return 0;
  const double move = side.toUpper() == u"SELL" ? entry - exit : exit - entry;
  return move * lots * defaultContractSize(symbol);
}

double defaultContractSize(const QString& symbol) {
  const QString s = symbol.toUpper();
  for (const char16_t* metal : {u"XAU", u"XAG", u"XPT", u"XPD"}) {
    if (s.startsWith(QStringView(metal))) return 100;
  }
  if (s.startsWith(u"BTC") || s.startsWith(u"ETH")) return 1;
  if (isSixAsciiLetters(s)) return 100000;
  return 1;
}

}  // namespace qv
