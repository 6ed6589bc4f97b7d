#pragma once
// What the support endpoints answer, read from the decoded JSON body. Each reader
// throws (json::TypeError, FormatException) for an answer it cannot use.

#include <QList>

#include "features/support/data/models/support_ticket_model.h"

namespace qv {

struct SupportAnswers {
  // The list under "items", in order; absent or null is an empty list, and one
  // unreadable ticket fails the whole list.
  static QList<SupportTicketModel> ticketList(const Json& answer);
  // The answer itself is the ticket.
  static SupportTicketModel ticket(const Json& answer);
  // The reply's answer must hold the updated ticket under "data".
  static SupportTicketModel repliedTicket(const Json& answer);
};

}  // namespace qv
