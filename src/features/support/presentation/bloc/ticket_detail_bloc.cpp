/*
 * Runs one ticket thread as a chain of states. Events enter through handle(), which awaits loading
 * and sending but applies a push at once. A load fetches the ticket and then swaps the stream
 * connections, whose records come back as events instead of touching the state directly. Sending
 * shows a local message, posts it and fetches the thread again. Pushes and replies act only on a
 * loaded ticket, so a load has to succeed before either has an effect.
 */
#include "features/support/presentation/bloc/ticket_detail_bloc.h"

#include "features/support/data/datasources/support_websocket_data_source.h"
#include "features/support/presentation/utils/support_local_messages.h"

namespace qv {

TicketDetailBloc::TicketDetailBloc(std::shared_ptr<SupportRepository> repository, Clock& clock)
    : Bloc(TicketDetailInitial{}), repository_(std::move(repository)), clock_(clock) {}

QCoro::Task<void> TicketDetailBloc::handle(TicketDetailEvent event) {
  if (auto* load = std::get_if<LoadTicketRequested>(&event)) {
    co_await this->load(std::move(load->ticketId));
  } else if (auto* reply = std::get_if<SendReplyRequested>(&event)) {
    co_await sendReply(std::move(reply->text));
  } else if (auto* incoming = std::get_if<IncomingTicketUpdate>(&event)) {
    applyIncoming(incoming->update);
  }
}

void TicketDetailBloc::onClosed() {
  cancelTicketSubscription();
}

void TicketDetailBloc::cancelTicketSubscription() {
  disconnect(ticketSubscription_);
  disconnect(ticketStreamEnd_);
  // Emptied handles make hasTicketSubscription() report false and let a repeated call do nothing.
  ticketSubscription_ = {};
  ticketStreamEnd_ = {};
}

QCoro::Task<void> TicketDetailBloc::load(QString ticketId) {
  emitState(TicketDetailLoading{});
  Result<SupportTicketEntity> ticket = co_await repository_->getSupportTicket(ticketId);
  if (!ticket) {
    emitState(TicketDetailError{ticket.error().message()});
    co_return;
  }
  cancelTicketSubscription();
  // The holder may have closed while the fetch was awaited. onClosed() has then already cancelled,
  // so a connection made now would outlive that cleanup.
  if (!isClosed()) {
    SupportTicketStream* stream = repository_->watchSupportTicket(ticketId);
    ticketSubscription_ = connect(stream, &SupportTicketStream::updated, this,
                                  [this](const SupportTicketUpdate& update) { add(IncomingTicketUpdate{update}); });
    // The stream goes with its data source; nothing is left to cancel then.
    ticketStreamEnd_ = connect(stream, &SupportTicketStream::ended, this, [this] { cancelTicketSubscription(); });
  }
  emitState(TicketDetailLoaded{std::move(*ticket), false, std::nullopt});
}

void TicketDetailBloc::applyIncoming(const SupportTicketUpdate& update) {
  const auto* loaded = std::get_if<TicketDetailLoaded>(&state());
  if (loaded == nullptr) return;
  // A message-only push carries placeholders besides its one message: merged, so
  // the subject, status and earlier messages stay. A whole ticket replaces.
  SupportTicketEntity next = update.messageOnly ? mergePushedSupportMessages(loaded->ticket, update.ticket.messages)
                                                : static_cast<const SupportTicketEntity&>(update.ticket);
  // No error is passed, so a push clears an earlier error text; isSending keeps its value.
  emitState(loaded->copyWith(std::move(next)));
}

QCoro::Task<void> TicketDetailBloc::sendReply(QString text) {
  const auto* loaded = std::get_if<TicketDetailLoaded>(&state());
  if (loaded == nullptr || loaded->ticket.status == TicketStatus::closed) co_return;
  // A copy, because emitState() below replaces the state that `loaded` points into, and the later
  // steps still need it after each co_await.
  const TicketDetailLoaded base = *loaded;
  const SupportTicketEntity& ticket = base.ticket;

  QList<SupportMessageEntity> messages = ticket.messages;
  messages.append(
      makeLocalSupportMessage(kUserMessageIdPrefix, clock_.nowMs(), QStringLiteral("client"), text, ticket.userId));
  const SupportTicketEntity withReply = ticket.copyWith(std::move(messages));
  emitState(base.copyWith(withReply, true));

  ReplyTicketParams params{
      .ticketId = ticket.id, .type = QStringLiteral("client"), .text = text, .userId = ticket.userId};
  const Result<void> sent = co_await repository_->replyToTicket(std::move(params));
  if (!sent) {
    // The local message stays in the thread beside the error text.
    emitState(base.copyWith(withReply, false, sent.error().message()));
    co_return;
  }
  Result<SupportTicketEntity> fetched = co_await repository_->getSupportTicket(ticket.id);
  // The reply itself went through here; only reading the thread back failed, so the local message
  // remains.
  if (!fetched) {
    emitState(base.copyWith(withReply, false, fetched.error().message()));
    co_return;
  }
  emitState(base.copyWith(std::move(*fetched), false));
}

}  // namespace qv
