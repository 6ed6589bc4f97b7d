#pragma once
// Events and states of the ticket list.

#include <QList>
#include <QString>
#include <optional>
#include <variant>

#include "features/support/domain/entities/support_params.h"
#include "features/support/domain/entities/support_ticket_entity.h"

namespace qv {

// `page` counts from 1; a filter left empty is not applied.
struct LoadSupportTicketsRequested {
  int page = 1;
  std::optional<QString> search;
  std::optional<TicketStatus> status;
  std::optional<TicketImportance> importance;
  bool operator==(const LoadSupportTicketsRequested&) const = default;
};

struct RefreshSupportTicketsRequested {
  bool operator==(const RefreshSupportTicketsRequested&) const = default;
};

struct CreateSupportTicketRequested {
  CreateTicketParams params;
  bool operator==(const CreateSupportTicketRequested&) const = default;
};

// Replaces all three filters at once: a field left empty drops that filter.
struct FilterSupportTicketsRequested {
  std::optional<QString> search;
  std::optional<TicketStatus> status;
  std::optional<TicketImportance> importance;
  bool operator==(const FilterSupportTicketsRequested&) const = default;
};

using SupportTicketsEvent = std::variant<LoadSupportTicketsRequested, RefreshSupportTicketsRequested,
                                         CreateSupportTicketRequested, FilterSupportTicketsRequested>;

struct SupportTicketsInitial {
  bool operator==(const SupportTicketsInitial&) const = default;
};

struct SupportTicketsLoading {
  bool operator==(const SupportTicketsLoading&) const = default;
};

struct SupportTicketsLoaded {
  QList<SupportTicketEntity> tickets;
  bool hasReachedMax = false;
  bool isRefreshing = false;
  // The filters the list was loaded with.
  std::optional<QString> search;
  std::optional<TicketStatus> status;
  std::optional<TicketImportance> importance;

  // Replaces what is given; the filters always stay.
  SupportTicketsLoaded copyWith(std::optional<QList<SupportTicketEntity>> newTickets,
                                std::optional<bool> reachedMax = std::nullopt,
                                std::optional<bool> refreshing = std::nullopt) const {
    SupportTicketsLoaded copy = *this;
    if (newTickets) copy.tickets = std::move(*newTickets);
    if (reachedMax) copy.hasReachedMax = *reachedMax;
    if (refreshing) copy.isRefreshing = *refreshing;
    return copy;
  }
  bool operator==(const SupportTicketsLoaded&) const = default;
};

// `tickets` are those shown before the failure (empty when there were none).
struct SupportTicketsError {
  QString message;
  QList<SupportTicketEntity> tickets;
  bool operator==(const SupportTicketsError&) const = default;
};

struct SupportTicketCreated {
  SupportTicketEntity ticket;
  bool operator==(const SupportTicketCreated&) const = default;
};

using SupportTicketsState = std::variant<SupportTicketsInitial, SupportTicketsLoading, SupportTicketsLoaded,
                                         SupportTicketsError, SupportTicketCreated>;

}  // namespace qv
