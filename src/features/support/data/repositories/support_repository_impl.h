#pragma once

#include <memory>

#include "features/support/data/datasources/support_remote_data_source.h"
#include "features/support/data/datasources/support_websocket_data_source.h"
#include "features/support/domain/repositories/support_repository.h"

namespace qv {

class SupportRepositoryImpl : public SupportRepository {
 public:
  SupportRepositoryImpl(std::shared_ptr<SupportRemoteDataSource> remote,
                        std::shared_ptr<SupportWebSocketDataSource> socket);

  QCoro::Task<Result<QList<SupportTicketEntity>>> getSupportTickets(
      int page, std::optional<QString> search, std::optional<TicketStatus> status,
      std::optional<TicketImportance> importance) override;
  QCoro::Task<Result<SupportTicketEntity>> getSupportTicket(QString id) override;
  QCoro::Task<Result<SupportTicketEntity>> getSupportTicketById(QString id) override;
  QCoro::Task<Result<SupportTicketEntity>> createSupportTicket(CreateTicketParams params) override;
  QCoro::Task<Result<void>> replyToTicket(ReplyTicketParams params) override;
  QCoro::Task<Result<SupportTicketEntity>> getOrCreateLiveChat() override;
  QCoro::Task<Result<void>> sendLiveChatMessage(SendLiveChatMessageParams params) override;
  QCoro::Task<Result<void>> endLiveChat(QString sessionId) override;
  SupportTicketStream* watchSupportTicket(const QString& id) override;

  // A ServerException keeps its message as a ServerFailure, a NetworkException as
  // a NetworkFailure; anything else is a ServerFailure with the error's text form.
  static Failure failureOf(std::exception_ptr error);

 private:
  std::shared_ptr<SupportRemoteDataSource> remote_;
  std::shared_ptr<SupportWebSocketDataSource> socket_;
};

}  // namespace qv
