#pragma once
// The ticket list: loads the user's tickets in pages of 20, appends further pages
// on demand, refreshes, applies a search text with status and priority filters,
// and creates tickets. Each page that shows a list (or creates a ticket) owns an
// instance of its own.

#include <memory>

#include "core/state/state_holder.h"
#include "features/support/domain/usecases/support_usecases.h"
#include "features/support/presentation/bloc/support_tickets_state.h"

namespace qv {

class SupportTicketsBloc : public Bloc<SupportTicketsEvent, SupportTicketsState> {
  Q_OBJECT
 public:
  static constexpr int kPageSize = 20;

  SupportTicketsBloc(std::shared_ptr<GetSupportTicketsUseCase> getTickets,
                     std::shared_ptr<CreateSupportTicketUseCase> createTicket);

  // The next page with the shown list's filters, only while a list is shown that
  // has not reached its end and no further page is on its way.
  void loadMoreTickets();
  // The page of the last successful load.
  int currentPage() const { return currentPage_; }

 protected:
  QCoro::Task<void> handle(SupportTicketsEvent event) override;

 private:
  QCoro::Task<void> load(LoadSupportTicketsRequested request);
  QCoro::Task<void> loadFurtherPage(LoadSupportTicketsRequested request);
  void refresh();
  QCoro::Task<void> create(CreateTicketParams params);

  std::shared_ptr<GetSupportTicketsUseCase> getTickets_;
  std::shared_ptr<CreateSupportTicketUseCase> createTicket_;
  int currentPage_ = 1;
  // Counts the loads of a first page: a further page asked for an earlier list is dropped.
  int listGeneration_ = 0;
  // The further page being asked for (0: none); one request per page at a time.
  int pageInFlight_ = 0;
};

}  // namespace qv
