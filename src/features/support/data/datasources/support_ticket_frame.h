#pragma once
// The frames of the ticket socket. Only "update" and "reply" frames carry tickets:
// either a whole ticket under "data", or {"message": ...} under "data" with the
// ticket named by the frame's "id", else "ticketId", else "params"."id".

#include <QDateTime>
#include <QString>
#include <optional>

#include "features/support/data/models/support_ticket_model.h"

namespace qv {

struct SupportTicketUpdate {
  SupportTicketModel ticket;
  // True for a frame that carried one new message: the record holds only that
  // message and placeholders (empty subject, low, replied, dates of arrival), so a
  // listener merges the message into the ticket it shows instead of replacing it.
  bool messageOnly = false;
  bool operator==(const SupportTicketUpdate&) const = default;
};

// The update of one frame, or none for every other frame and anything that does not
// read. `now` dates a message-only record.
std::optional<SupportTicketUpdate> decodeSupportTicketFrame(const QString& text, const QDateTime& now);

}  // namespace qv
