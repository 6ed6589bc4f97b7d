#pragma once

#include <QDateTime>
#include <QString>

namespace qv::backend {

// Milliseconds since the epoch as the backend writes times: ISO 8601 in UTC.
inline QString iso(qint64 ms) {
  return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs);
}

}  // namespace qv::backend
