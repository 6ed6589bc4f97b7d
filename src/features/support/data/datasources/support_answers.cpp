/*
 * Turns decoded JSON answers into ticket models for supportCall, which runs these readers and
 * rethrows what they throw as a ServerException. The envelope is checked here, the ticket fields
 * by SupportTicketModel::fromJson.
 */
#include "features/support/data/datasources/support_answers.h"

#include "core/errors/exceptions.h"

namespace qv {

QList<SupportTicketModel> SupportAnswers::ticketList(const Json& answer) {
  if (!answer.is_object()) throw FormatException(QStringLiteral("The ticket list answer is not an object"));
  const Json* items = json::nullableArray(answer, "items");
  QList<SupportTicketModel> tickets;
  if (!items) return tickets;
  tickets.reserve(static_cast<qsizetype>(items->size()));
  for (const Json& item : *items) tickets.append(SupportTicketModel::fromJson(item));
  return tickets;
}

SupportTicketModel SupportAnswers::ticket(const Json& answer) {
  // No object check is needed here, because fromJson starts with its own; the other two readers
  // look up a key first and so check the envelope themselves.
  return SupportTicketModel::fromJson(answer);
}

SupportTicketModel SupportAnswers::repliedTicket(const Json& answer) {
  if (!answer.is_object()) throw FormatException(QStringLiteral("The reply answer is not an object"));
  const Json* data = json::find(answer, "data");
  if (!data) throw FormatException(QStringLiteral("The reply answer holds no ticket"));
  return SupportTicketModel::fromJson(*data);
}

}  // namespace qv
