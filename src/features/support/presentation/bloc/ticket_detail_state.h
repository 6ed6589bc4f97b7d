#pragma once
// Events and states of one ticket's thread.

#include <QString>
#include <optional>
#include <variant>

#include "features/support/data/datasources/support_ticket_frame.h"
#include "features/support/domain/entities/support_ticket_entity.h"

namespace qv {

struct LoadTicketRequested {
  QString ticketId;
  bool operator==(const LoadTicketRequested&) const = default;
};

// Already trimmed by the page.
struct SendReplyRequested {
  QString text;
  bool operator==(const SendReplyRequested&) const = default;
};

// A record of the ticket socket; raised only by the thread's own subscription.
struct IncomingTicketUpdate {
  SupportTicketUpdate update;
  bool operator==(const IncomingTicketUpdate&) const = default;
};

using TicketDetailEvent = std::variant<LoadTicketRequested, SendReplyRequested, IncomingTicketUpdate>;

struct TicketDetailInitial {
  bool operator==(const TicketDetailInitial&) const = default;
};

struct TicketDetailLoading {
  bool operator==(const TicketDetailLoading&) const = default;
};

struct TicketDetailLoaded {
  SupportTicketEntity ticket;
  bool isSending = false;
  std::optional<QString> error;

  // Keeps isSending unless given; the error is always the given one.
  TicketDetailLoaded copyWith(SupportTicketEntity newTicket, std::optional<bool> sending = std::nullopt,
                              std::optional<QString> newError = std::nullopt) const {
    return TicketDetailLoaded{std::move(newTicket), sending.value_or(isSending), std::move(newError)};
  }
  bool operator==(const TicketDetailLoaded&) const = default;
};

struct TicketDetailError {
  QString message;
  bool operator==(const TicketDetailError&) const = default;
};

using TicketDetailState = std::variant<TicketDetailInitial, TicketDetailLoading, TicketDetailLoaded, TicketDetailError>;

}  // namespace qv
