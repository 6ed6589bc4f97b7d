#pragma once
// Messages the client shows before the backend has them, and the merge of a pushed
// message-only record into the thread on screen.

#include <QDateTime>
#include <QList>

#include "features/support/domain/entities/support_ticket_entity.h"

namespace qv {

// "temp_" before the user's own message, "system_" before a canned reply.
inline const QString kUserMessageIdPrefix = QStringLiteral("temp_");
inline const QString kCannedReplyIdPrefix = QStringLiteral("system_");

// Local date and time as ISO 8601 with milliseconds and no zone designator.
QString localIsoTimeWithoutZone(qint64 epochMs);

// A local message: its id is `idPrefix` followed by the epoch milliseconds.
SupportMessageEntity makeLocalSupportMessage(const QString& idPrefix, qint64 epochMs, const QString& type,
                                             const QString& text, const QString& userId);

// `shown` with the pushed messages it does not hold yet appended in order; every
// other field is kept. Two messages are the same when both have an id and the ids
// match, else when all their fields match.
SupportTicketEntity mergePushedSupportMessages(const SupportTicketEntity& shown,
                                               const QList<SupportMessageEntity>& pushed);

}  // namespace qv
