#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QUrlQuery>
#include <memory>
#include <optional>

#include "features/support/data/models/support_ticket_model.h"
#include "features/support/domain/entities/support_params.h"

namespace qv {

class ApiClient;

// The support desk's REST calls. Every failure is thrown as a ServerException: the
// HTTP client's own message for a failed request, the error's text form for an
// answer that does not read.
class SupportRemoteDataSource {
 public:
  static constexpr int kTicketsPerPage = 20;

  virtual ~SupportRemoteDataSource() = default;
  // `page` counts from 1.
  virtual QCoro::Task<QList<SupportTicketModel>> getSupportTickets(int page, std::optional<QString> search,
                                                                   std::optional<TicketStatus> status,
                                                                   std::optional<TicketImportance> importance) = 0;
  virtual QCoro::Task<SupportTicketModel> getSupportTicketById(QString id) = 0;
  virtual QCoro::Task<SupportTicketModel> createSupportTicket(CreateTicketParams params) = 0;
  virtual QCoro::Task<SupportTicketModel> replyToTicket(ReplyTicketParams params) = 0;
  virtual QCoro::Task<SupportTicketModel> getOrCreateLiveChat() = 0;
  virtual QCoro::Task<void> sendLiveChatMessage(SendLiveChatMessageParams params) = 0;
  virtual QCoro::Task<void> endLiveChat(QString sessionId) = 0;

  // "page", "perPage", then "search" when not empty and "filter" when a status or
  // an importance is given. Values are percent-encoded whole, so "&", "=", "+" or
  // "#" in a search stay inside its value.
  static QUrlQuery ticketListQuery(int page, const std::optional<QString>& search,
                                   const std::optional<TicketStatus>& status,
                                   const std::optional<TicketImportance>& importance);
};

class SupportRemoteDataSourceImpl : public SupportRemoteDataSource {
 public:
  explicit SupportRemoteDataSourceImpl(std::shared_ptr<ApiClient> api);

  QCoro::Task<QList<SupportTicketModel>> getSupportTickets(int page, std::optional<QString> search,
                                                           std::optional<TicketStatus> status,
                                                           std::optional<TicketImportance> importance) override;
  QCoro::Task<SupportTicketModel> getSupportTicketById(QString id) override;
  QCoro::Task<SupportTicketModel> createSupportTicket(CreateTicketParams params) override;
  QCoro::Task<SupportTicketModel> replyToTicket(ReplyTicketParams params) override;
  QCoro::Task<SupportTicketModel> getOrCreateLiveChat() override;
  QCoro::Task<void> sendLiveChatMessage(SendLiveChatMessageParams params) override;
  QCoro::Task<void> endLiveChat(QString sessionId) override;

 private:
  std::shared_ptr<ApiClient> api_;
};

}  // namespace qv
