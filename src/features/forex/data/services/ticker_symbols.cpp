/*
 * Reduces spelling variants of a symbol to one form, so that a ticker row can be matched to the
 * symbol as the caller wrote it.
 */
#include "features/forex/data/services/ticker_symbols.h"

#include <algorithm>

namespace qv {

namespace {

bool isCapital(QChar c) {
  return c >= QLatin1Char('A') && c <= QLatin1Char('Z');
}

}  // namespace

QString normalizeTickerSymbol(const QString& text) {
  QString s;
  for (QChar c : text.toUpper().trimmed()) {
    if (!c.isSpace() && c != QLatin1Char('/')) s.append(c);
  }
  for (QChar mark : {QLatin1Char('.'), QLatin1Char('_')}) {
    const qsizetype at = s.indexOf(mark);
    // Cuts a mark with at most two characters after it: EURUSD.R becomes EURUSD, EURUSD.PRO stays.
    if (at > 0 && s.size() - at <= 3) s.truncate(at);
  }
  // Drops a one-letter suffix, EURUSDM to EURUSD; a digit prevents the cut.
  if (s.size() == 7 && std::all_of(s.begin(), s.end(), isCapital)) s.truncate(6);
  return s;
}

std::optional<QString> matchOriginalSymbol(const QString& rowSymbol, const QStringList& asked) {
  if (rowSymbol.isEmpty()) return std::nullopt;
  const QString wanted = normalizeTickerSymbol(rowSymbol);
  for (const QString& symbol : asked) {
    if (normalizeTickerSymbol(symbol) == wanted) return symbol;
  }
  return std::nullopt;
}

}  // namespace qv
