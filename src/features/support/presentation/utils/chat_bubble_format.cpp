#include "features/support/presentation/utils/chat_bubble_format.h"

#include <algorithm>

namespace qv {

namespace {

QDateTime parseChatMessageTime(const QString& isoTime) {
  QDateTime parsed = QDateTime::fromString(isoTime, Qt::ISODateWithMs);
  if (!parsed.isValid()) parsed = QDateTime::fromString(isoTime, Qt::ISODate);
  return parsed;
}

}  // namespace

QString chatMessageTimeText(const QString& isoTime, const QDateTime& now) {
  const QDateTime time = parseChatMessageTime(isoTime);
  if (!time.isValid()) return {};
  const qint64 elapsedMs = time.msecsTo(now);
  const qint64 minutes = elapsedMs / 60'000;
  if (minutes < 1) return QStringLiteral("Just now");
  if (minutes < 60) return QString::number(minutes) + QStringLiteral("m ago");
  const qint64 hours = minutes / 60;
  if (hours < 24) return QString::number(hours) + QStringLiteral("h ago");
  return time.time().toString(QStringLiteral("HH:mm"));
}

ChatBubbleEntryTiming chatBubbleEntryTiming(int index) {
  const int steps = std::clamp(index, 0, 10);
  return {.delayMs = 50 * steps, .durationMs = 300 + 100 * steps};
}

}  // namespace qv
