#pragma once
// The relative age of a time as cards show it: "3d ago", "5h ago", "12m ago",
// else "Just now" (also for a time ahead of now). Whole units, truncated.

#include <QDateTime>
#include <QString>

namespace qv {

inline QString timeAgoText(const QDateTime& date, const QDateTime& now) {
  const qint64 seconds = date.secsTo(now);
  if (seconds / 86'400 > 0) return QString::number(seconds / 86'400) + QStringLiteral("d ago");
  if (seconds / 3'600 > 0) return QString::number(seconds / 3'600) + QStringLiteral("h ago");
  if (seconds / 60 > 0) return QString::number(seconds / 60) + QStringLiteral("m ago");
  return QStringLiteral("Just now");
}

}  // namespace qv
