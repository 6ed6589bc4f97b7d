#pragma once
// A support ticket, or a live chat session when its type is live.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "features/support/domain/entities/support_message_entity.h"
#include "features/support/domain/entities/support_user.h"

namespace qv {

// Declaration order is the order screens list and colour them by.
enum class TicketStatus { pending, open, replied, closed };
enum class TicketImportance { low, medium, high };
enum class TicketType { live, ticket };

// The wire names ("PENDING", "HIGH", "LIVE").
QString ticketStatusWireName(TicketStatus status);
QString ticketImportanceWireName(TicketImportance importance);
QString ticketTypeWireName(TicketType type);
// Compared case-insensitively with the names; any other text gives the default
// (pending, low, ticket).
TicketStatus ticketStatusFromText(const QString& text);
TicketImportance ticketImportanceFromText(const QString& text);
TicketType ticketTypeFromText(const QString& text);

struct SupportTicketEntity {
  QString id;
  QString userId;  // the owner; replies sent from the client carry it
  std::optional<QString> agentId;
  std::optional<QString> agentName;
  QString subject;
  TicketImportance importance = TicketImportance::low;
  TicketStatus status = TicketStatus::pending;
  TicketType type = TicketType::ticket;
  QList<SupportMessageEntity> messages;  // in the order received
  QStringList tags;
  std::optional<qint64> responseTime;
  std::optional<double> satisfaction;
  QDateTime createdAt;
  QDateTime updatedAt;  // the list shows its age
  std::optional<QDateTime> deletedAt;
  std::optional<support::UserModel> user;
  std::optional<support::UserModel> agent;

  SupportTicketEntity copyWith(QList<SupportMessageEntity> newMessages) const {
    SupportTicketEntity copy = *this;
    copy.messages = std::move(newMessages);
    return copy;
  }
  bool operator==(const SupportTicketEntity&) const = default;
};

}  // namespace qv
