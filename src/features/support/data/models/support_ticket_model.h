#pragma once
// Wire form of a support ticket, read strictly: a missing or mistyped required key,
// a date that does not parse or a bad message in a real list fails the whole
// ticket. Only "messages" and "tags" sent as JSON text are absorbed: bad text
// there gives an empty list.

#include "core/json/json_reader.h"
#include "features/support/domain/entities/support_ticket_entity.h"

namespace qv {

struct SupportTicketModel : SupportTicketEntity {
  SupportTicketModel() = default;
  explicit SupportTicketModel(SupportTicketEntity entity) : SupportTicketEntity(std::move(entity)) {}
  // Throws json::TypeError for anything it refuses.
  static SupportTicketModel fromJson(const Json& json);
  // Keys in field order; "messages" as message objects, dates as held.
  Json toJson() const;
};

}  // namespace qv
