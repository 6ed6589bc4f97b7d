/*
 * Turns a ticket into the ready-made texts and colours of its list row, taking the current time
 * from the caller so that the age depends on the arguments alone.
 */
#include "features/support/presentation/models/ticket_card_look.h"

#include "core/utils/time_ago.h"
#include "features/support/presentation/widgets/ticket_header.h"

namespace qv {

TicketCardLook TicketCardLook::of(const SupportTicketEntity& ticket, const QDateTime& now) {
  TicketCardLook look;
  // Every type other than live gets the ticket text, icon and colour.
  const bool live = ticket.type == TicketType::live;
  look.kindText = live ? QStringLiteral("LIVE CHAT") : QStringLiteral("TICKET");
  look.kindIcon = live ? QStringLiteral("chat_bubble") : QStringLiteral("support_agent");
  look.kindColor = live ? kLiveChatColor : kTicketColor;
  look.statusText = ticketStatusWireName(ticket.status).toUpper();
  look.statusColor = ticketStatusColor(ticket.status);
  look.priorityText = ticketImportanceWireName(ticket.importance).toUpper();
  look.priorityColor = ticketImportanceColor(ticket.importance);
  look.shortId = shortTicketId(ticket.id, kShortIdLength);
  look.subject = ticket.subject;
  // last() needs a non-empty list; without messages both optionals stay unset instead of showing
  // an empty text and 0.
  if (!ticket.messages.isEmpty()) {
    look.lastMessage = ticket.messages.last().text;
    look.messageCount = static_cast<int>(ticket.messages.size());
  }
  look.age = timeAgoText(ticket.updatedAt, now);
  return look;
}

}  // namespace qv
