#pragma once
// One live chat page: starts the user's session or resumes a given one, shows each
// message the user sends before sending it, adds a canned reply while the session
// (as loaded) still waits for an agent, and ends the session.

#include <memory>

#include "core/state/state_holder.h"
#include "core/time/clock.h"
#include "features/support/domain/usecases/live_chat_usecase.h"
#include "features/support/presentation/bloc/live_chat_state.h"

namespace qv {

class LiveChatBloc : public Bloc<LiveChatEvent, LiveChatState> {
  Q_OBJECT
 public:
  explicit LiveChatBloc(std::shared_ptr<LiveChatUseCase> useCase, Clock& clock = Clock::system());

 protected:
  QCoro::Task<void> handle(LiveChatEvent event) override;

 private:
  QCoro::Task<void> start(std::optional<QString> sessionId);
  QCoro::Task<void> send(QString message);
  QCoro::Task<void> end();
  // The current session state when it still shows `sessionId`, else none: answers
  // for a session that is gone (ended, reloaded) change nothing.
  const LiveChatSessionActive* activeSession(const QString& sessionId) const;

  std::shared_ptr<LiveChatUseCase> useCase_;
  Clock& clock_;
};

}  // namespace qv
