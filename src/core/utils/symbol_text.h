#pragma once
// One canonical form of a trading symbol for comparisons: "eur/usd", "EUR-USD"
// and " eurusd " all become "EURUSD".

#include <QString>

namespace qv {

// Upper-cased, with every whitespace character, "/", "-" and "_" removed.
inline QString compactSymbol(const QString& symbol) {
  QString out;
  out.reserve(symbol.size());
  for (QChar c : symbol) {
    if (c == u'/' || c == u'_' || c == u'-' || c.isSpace()) continue;
    out.append(c);
  }
  return out.toUpper();
}

// True when `s` is exactly six letters A to Z.
inline bool isSixAsciiLetters(const QString& s) {
  if (s.size() != 6) return false;
  for (QChar c : s) {
    if (c < u'A' || c > u'Z') return false;
  }
  return true;
}

}  // namespace qv
