#include "features/support/presentation/bloc/live_chat_bloc.h"

#include "features/support/presentation/utils/support_local_messages.h"

namespace qv {

QString liveChatStatusOf(TicketStatus status) {
  switch (status) {
    case TicketStatus::pending:
      return kLiveChatWaiting;
    case TicketStatus::open:
    case TicketStatus::replied:
      return kLiveChatConnected;
    case TicketStatus::closed:
      return kLiveChatEnded;
  }
  return kLiveChatWaiting;
}

LiveChatBloc::LiveChatBloc(std::shared_ptr<LiveChatUseCase> useCase, Clock& clock)
    : Bloc(LiveChatInitial{}), useCase_(std::move(useCase)), clock_(clock) {}

QCoro::Task<void> LiveChatBloc::handle(LiveChatEvent event) {
  if (std::holds_alternative<InitializeLiveChatRequested>(event)) {
    co_await start(std::nullopt);
  } else if (auto* resume = std::get_if<ResumeLiveChatRequested>(&event)) {
    co_await start(std::move(resume->sessionId));
  } else if (auto* message = std::get_if<SendMessageRequested>(&event)) {
    co_await send(std::move(message->message));
  } else if (std::holds_alternative<EndChatRequested>(event)) {
    co_await end();
  }
  // ReceiveMessageRequested: nothing delivers incoming messages, so it changes nothing.
}

const LiveChatSessionActive* LiveChatBloc::activeSession(const QString& sessionId) const {
  const auto* active = std::get_if<LiveChatSessionActive>(&state());
  return active != nullptr && active->session.id == sessionId ? active : nullptr;
}

QCoro::Task<void> LiveChatBloc::start(std::optional<QString> sessionId) {
  emitState(LiveChatLoading{});
  Result<SupportTicketEntity> session = std::unexpected(ServerFailure(QString()));
  if (sessionId) {
    session = co_await useCase_->resumeSession(*sessionId);
  } else {
    session = co_await useCase_->getOrCreateSession();
  }
  if (!session) {
    emitState(LiveChatError{session.error().message()});
    co_return;
  }
  // Messages without an id take the loading time's milliseconds as theirs.
  const QString loadedAt = QString::number(clock_.nowMs());
  QList<SupportMessageEntity> messages = session->messages;
  for (SupportMessageEntity& m : messages) {
    if (!m.id) m.id = loadedAt;
  }
  const bool agentConnected = session->status == TicketStatus::open || session->status == TicketStatus::replied;
  emitState(LiveChatSessionActive{std::move(*session), std::move(messages), agentConnected, std::nullopt});
}

QCoro::Task<void> LiveChatBloc::send(QString message) {
  const auto* current = std::get_if<LiveChatSessionActive>(&state());
  if (current == nullptr) co_return;
  const LiveChatSessionActive base = *current;
  const QString sessionId = base.session.id;
  const SupportMessageEntity userMessage = makeLocalSupportMessage(
      kUserMessageIdPrefix, clock_.nowMs(), QStringLiteral("client"), message, base.session.userId);
  const qsizetype appendedAt = base.messages.size();
  QList<SupportMessageEntity> shown = base.messages;
  shown.append(userMessage);
  emitState(base.copyWith(std::move(shown)));

  SendLiveChatMessageParams params{.sessionId = sessionId, .content = message, .sender = QStringLiteral("user")};
  const Result<void> sent = co_await useCase_->sendMessage(std::move(params));
  // Applied to the state of now, not of the start: a message sent meanwhile stays.
  const LiveChatSessionActive* now = activeSession(sessionId);
  if (now == nullptr) co_return;
  if (!sent) {
    emitState(now->copyWith(std::nullopt, std::nullopt, sent.error().message()));
    co_return;
  }
  const std::optional<QString> reply = LiveChatUseCase::getContextualAutomatedMessage(message);
  if (!reply || base.chatStatus() != kLiveChatWaiting) {
    emitState(now->copyWith());
    co_return;
  }
  QList<SupportMessageEntity> messages = now->messages;
  qsizetype own = messages.indexOf(userMessage, appendedAt);
  if (own < 0) own = messages.size() - 1;
  messages.insert(own + 1, makeLocalSupportMessage(kCannedReplyIdPrefix, clock_.nowMs(), QStringLiteral("agent"),
                                                   *reply, QStringLiteral("system")));
  emitState(now->copyWith(std::move(messages)));
}

QCoro::Task<void> LiveChatBloc::end() {
  const auto* current = std::get_if<LiveChatSessionActive>(&state());
  if (current == nullptr) co_return;
  const QString sessionId = current->session.id;
  const Result<void> ended = co_await useCase_->endSession(sessionId);
  if (ended) {
    emitState(LiveChatEnded{});
    co_return;
  }
  if (const LiveChatSessionActive* now = activeSession(sessionId)) {
    emitState(now->copyWith(std::nullopt, std::nullopt, ended.error().message()));
  }
}

}  // namespace qv
