#pragma once
// Inputs of the support desk's operations.

#include <QString>
#include <QStringList>

#include "features/support/domain/entities/support_ticket_entity.h"

namespace qv {

struct CreateTicketParams {
  QString subject;
  QString message;
  TicketImportance importance = TicketImportance::low;
  QStringList tags;
  bool operator==(const CreateTicketParams&) const = default;
};

struct ReplyTicketParams {
  QString ticketId;
  QString type = QStringLiteral("client");
  QString text;
  QString userId;
  bool operator==(const ReplyTicketParams&) const = default;
};

struct SendLiveChatMessageParams {
  QString sessionId;
  QString content;
  QString sender;
  bool operator==(const SendLiveChatMessageParams&) const = default;
};

}  // namespace qv
