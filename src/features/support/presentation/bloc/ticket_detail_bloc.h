#pragma once
// The thread of one ticket: loads it, follows its pushes on the ticket socket, and
// sends replies with an optimistic message shown at once and replaced by the
// server's thread once the reply is in. A closed ticket takes no reply. Each
// thread page gets a new instance with a repository (and ticket socket) of its own.

#include <QMetaObject>
#include <memory>

#include "core/state/state_holder.h"
#include "core/time/clock.h"
#include "features/support/domain/repositories/support_repository.h"
#include "features/support/presentation/bloc/ticket_detail_state.h"

namespace qv {

class TicketDetailBloc : public Bloc<TicketDetailEvent, TicketDetailState> {
  Q_OBJECT
 public:
  explicit TicketDetailBloc(std::shared_ptr<SupportRepository> repository, Clock& clock = Clock::system());

  // True while the thread listens to a ticket's pushes.
  bool hasTicketSubscription() const { return static_cast<bool>(ticketSubscription_); }

 protected:
  QCoro::Task<void> handle(TicketDetailEvent event) override;
  void onClosed() override;

 private:
  QCoro::Task<void> load(QString ticketId);
  QCoro::Task<void> sendReply(QString text);
  void applyIncoming(const SupportTicketUpdate& update);
  void cancelTicketSubscription();

  std::shared_ptr<SupportRepository> repository_;
  Clock& clock_;
  QMetaObject::Connection ticketSubscription_;
  QMetaObject::Connection ticketStreamEnd_;
};

}  // namespace qv
