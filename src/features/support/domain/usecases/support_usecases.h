#pragma once
// The ticket list's use cases; the thread and live chat call the repository itself.

#include <memory>

#include "core/usecases/usecase.h"
#include "features/support/domain/repositories/support_repository.h"

namespace qv {

class GetSupportTicketsUseCase {
 public:
  explicit GetSupportTicketsUseCase(std::shared_ptr<SupportRepository> repository)
      : repository_(std::move(repository)) {}
  // Pages hold 20 tickets.
  QCoro::Task<Result<QList<SupportTicketEntity>>> call(int page, std::optional<QString> search = std::nullopt,
                                                       std::optional<TicketStatus> status = std::nullopt,
                                                       std::optional<TicketImportance> importance = std::nullopt) {
    return repository_->getSupportTickets(page, std::move(search), status, importance);
  }

 private:
  std::shared_ptr<SupportRepository> repository_;
};

class CreateSupportTicketUseCase : public UseCase<SupportTicketEntity, CreateTicketParams> {
 public:
  explicit CreateSupportTicketUseCase(std::shared_ptr<SupportRepository> repository)
      : repository_(std::move(repository)) {}
  QCoro::Task<Result<SupportTicketEntity>> call(CreateTicketParams params) override {
    return repository_->createSupportTicket(std::move(params));
  }

 private:
  std::shared_ptr<SupportRepository> repository_;
};

// Registered with its repository for the pages that look it up; it offers no
// operation (replies go through the repository).
class ReplyToTicketUseCase {
 public:
  explicit ReplyToTicketUseCase(std::shared_ptr<SupportRepository> repository) : repository_(std::move(repository)) {}

 private:
  std::shared_ptr<SupportRepository> repository_;
};

}  // namespace qv
