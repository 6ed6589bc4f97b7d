#pragma once
// One canonical form of a trading symbol, used for every comparison and every
// key: "eur/usd", "EUR-USD" and " eurusd " all become "EURUSD".

#include <QString>

namespace qv {

namespace detail {
// Already canonical: ASCII without lower-case letters, blanks, "/", "-" and "_".
inline bool isCanonicalSymbol(const QString& symbol) {
  for (QChar c : symbol) {
    const char16_t u = c.unicode();
    if (u > 0x7E || u <= 0x20 || (u >= u'a' && u <= u'z') || u == u'/' || u == u'-' || u == u'_') return false;
  }
  return true;
}
}  // namespace detail

// Every whitespace character, "/", "-" and "_" removed, then upper-cased. A symbol
// already in that form comes back as it is, without a copy.
inline QString normalizeForexSymbol(const QString& symbol) {
  if (detail::isCanonicalSymbol(symbol)) return symbol;
  QString out;
  out.reserve(symbol.size());
  for (QChar c : symbol) {
    if (c == u'/' || c == u'_' || c == u'-' || c.isSpace()) continue;
    out.append(c);
  }
  return out.toUpper();
}

inline bool sameForexSymbol(const QString& a, const QString& b) {
  return normalizeForexSymbol(a) == normalizeForexSymbol(b);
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
