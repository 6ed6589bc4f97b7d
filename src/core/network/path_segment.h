#pragma once
// Values built from data (an id, a currency, a symbol, a payment reference) go
// into an address only through these helpers: percent-encoded so that "/", "?",
// "#", "&", "=" or "+" inside them cannot change the path or the query, and a
// server never reads a "+" as a space.

#include <QString>
#include <QUrl>
#include <QUrlQuery>

namespace qv {

inline QString pathSegment(const QString& value) {
  return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

// QUrlQuery::addQueryItem keeps "+" (and a "%" that looks like an escape) as it
// is; the value goes in fully encoded instead, which QUrlQuery leaves alone.
inline void addQueryValue(QUrlQuery& query, const QString& key, const QString& value) {
  query.addQueryItem(pathSegment(key), pathSegment(value));
}

}  // namespace qv
