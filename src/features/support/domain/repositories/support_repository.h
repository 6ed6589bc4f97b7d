#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <optional>

#include "core/errors/failures.h"
#include "features/support/domain/entities/support_params.h"
#include "features/support/domain/entities/support_ticket_entity.h"

namespace qv {

class SupportTicketStream;

// Never throws: every failure comes back as a Failure (in practice a ServerFailure
// carrying the request's or the reading's message). Always tries the call.
class SupportRepository {
 public:
  virtual ~SupportRepository() = default;
  virtual QCoro::Task<Result<QList<SupportTicketEntity>>> getSupportTickets(
      int page, std::optional<QString> search, std::optional<TicketStatus> status,
      std::optional<TicketImportance> importance) = 0;
  // The thread's load.
  virtual QCoro::Task<Result<SupportTicketEntity>> getSupportTicket(QString id) = 0;
  // The same call, resuming a live chat session.
  virtual QCoro::Task<Result<SupportTicketEntity>> getSupportTicketById(QString id) = 0;
  virtual QCoro::Task<Result<SupportTicketEntity>> createSupportTicket(CreateTicketParams params) = 0;
  // Succeeds only when the answer holds the updated ticket, which is then dropped.
  virtual QCoro::Task<Result<void>> replyToTicket(ReplyTicketParams params) = 0;
  virtual QCoro::Task<Result<SupportTicketEntity>> getOrCreateLiveChat() = 0;
  virtual QCoro::Task<Result<void>> sendLiveChatMessage(SendLiveChatMessageParams params) = 0;
  virtual QCoro::Task<Result<void>> endLiveChat(QString sessionId) = 0;
  // The ticket's pushed updates; the stream lives as long as this repository.
  virtual SupportTicketStream* watchSupportTicket(const QString& id) = 0;
};

}  // namespace qv
