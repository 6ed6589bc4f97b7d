#include "features/support/presentation/utils/support_local_messages.h"

#include <algorithm>

namespace qv {

QString localIsoTimeWithoutZone(qint64 epochMs) {
  return QDateTime::fromMSecsSinceEpoch(epochMs).toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

SupportMessageEntity makeLocalSupportMessage(const QString& idPrefix, qint64 epochMs, const QString& type,
                                             const QString& text, const QString& userId) {
  return SupportMessageEntity{.id = idPrefix + QString::number(epochMs),
                              .type = type,
                              .text = text,
                              .time = localIsoTimeWithoutZone(epochMs),
                              .userId = userId};
}

namespace {

bool isSameSupportMessage(const SupportMessageEntity& a, const SupportMessageEntity& b) {
  if (a.id && b.id) return *a.id == *b.id;
  return a == b;
}

}  // namespace

SupportTicketEntity mergePushedSupportMessages(const SupportTicketEntity& shown,
                                               const QList<SupportMessageEntity>& pushed) {
  QList<SupportMessageEntity> messages = shown.messages;
  for (const SupportMessageEntity& message : pushed) {
    const bool known = std::any_of(messages.cbegin(), messages.cend(), [&message](const SupportMessageEntity& m) {
      return isSameSupportMessage(m, message);
    });
    if (!known) messages.append(message);
  }
  return shown.copyWith(std::move(messages));
}

}  // namespace qv
