/*
 * Decodes one text frame of the ticket socket into an update for the listeners. The frame's method
 * is checked first, then the shape of "data" decides between a whole ticket and a single message
 * wrapped in a placeholder ticket. Both forms carry a ticket id, by which the socket data source
 * finds the stream.
 */
#include "features/support/data/datasources/support_ticket_frame.h"

#include "features/support/data/models/support_message_model.h"

namespace qv {

namespace {

// The frame's "id", else "ticketId", else "params"."id"; none unless it is a text.
std::optional<QString> messageFrameTicketId(const Json& frame) {
  // The first key found wins even when its value is not a text: {"id": 42, "ticketId": "t1"} gives
  // none rather than "t1".
  const Json* id = json::find(frame, "id");
  if (!id) id = json::find(frame, "ticketId");
  if (!id) {
    const Json* params = json::find(frame, "params");
    if (params && params->is_object()) id = json::find(*params, "id");
  }
  return json::stringOrNull(id);
}

std::optional<SupportTicketUpdate> messageOnlyUpdate(const Json& frame, const Json& data, const QDateTime& now) {
  const auto ticketId = messageFrameTicketId(frame);
  const Json* message = json::find(data, "message");
  if (!ticketId || !message) return std::nullopt;
  // An unreadable message throws here; the handler in decodeSupportTicketFrame turns that into no
  // update.
  const SupportMessageEntity entity = SupportMessageModel::fromJson(*message).toEntity();
  SupportTicketModel ticket;
  ticket.id = *ticketId;
  ticket.userId = entity.userId;
  ticket.importance = TicketImportance::low;
  ticket.status = TicketStatus::replied;
  ticket.type = TicketType::ticket;
  ticket.messages = {entity};
  ticket.createdAt = now;
  ticket.updatedAt = now;
  return SupportTicketUpdate{.ticket = std::move(ticket), .messageOnly = true};
}

}  // namespace

std::optional<SupportTicketUpdate> decodeSupportTicketFrame(const QString& text, const QDateTime& now) {
  const Json frame = json::parse(text.toUtf8());
  if (!frame.is_object()) return std::nullopt;
  const auto method = json::stringOrNull(json::find(frame, "method"));
  if (!method || (*method != QLatin1String("update") && *method != QLatin1String("reply"))) return std::nullopt;
  const Json* data = json::find(frame, "data");
  if (!data) return std::nullopt;
  try {
    // The missing "id" is what marks a message-only record. A "data" that is not an object goes on
    // to the ticket reader, which rejects it.
    if (data->is_object() && !data->contains("id")) return messageOnlyUpdate(frame, *data, now);
    return SupportTicketUpdate{.ticket = SupportTicketModel::fromJson(*data), .messageOnly = false};
  } catch (const std::exception&) {
    return std::nullopt;  // an unreadable record is dropped unreported
  }
}

}  // namespace qv
