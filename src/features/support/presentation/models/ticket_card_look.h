#pragma once
// The texts and colours of one ticket row, worked out without painting.

#include <QColor>
#include <QDateTime>
#include <QString>
#include <optional>

#include "features/support/domain/entities/support_ticket_entity.h"

namespace qv {

struct TicketCardLook {
  static inline const QColor kLiveChatColor = QColor(0x10, 0xB9, 0x81);
  static inline const QColor kTicketColor = QColor(0x3B, 0x82, 0xF6);
  static constexpr int kShortIdLength = 8;

  QString kindText;  // "LIVE CHAT" or "TICKET"
  QString kindIcon;  // a support glyph
  QColor kindColor;
  QString statusText;
  QColor statusColor;
  QString priorityText;
  QColor priorityColor;
  QString shortId;  // "#" and the first 8 characters
  QString subject;
  std::optional<QString> lastMessage;  // none without messages
  QString age;                         // of updatedAt
  std::optional<int> messageCount;     // none without messages

  static TicketCardLook of(const SupportTicketEntity& ticket, const QDateTime& now);
};

}  // namespace qv
