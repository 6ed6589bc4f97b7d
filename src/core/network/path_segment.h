#pragma once
// One path segment built from data (an id, a currency, a symbol), percent-encoded
// so that "/", "?" or "#" inside it cannot change the path or the query.

#include <QString>
#include <QUrl>

namespace qv {

inline QString pathSegment(const QString& value) {
  return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

}  // namespace qv
