#pragma once
// The live chat's one operation class: the four session calls go to the support
// repository as they are, and the canned reply shown while the user still waits
// for an agent is picked here without any network.

#include <QString>
#include <memory>
#include <optional>

#include "features/support/domain/repositories/support_repository.h"

namespace qv {

class LiveChatUseCase {
 public:
  explicit LiveChatUseCase(std::shared_ptr<SupportRepository> repository) : repository_(std::move(repository)) {}

  // The user's open live chat, or a new one.
  QCoro::Task<Result<SupportTicketEntity>> getOrCreateSession() { return repository_->getOrCreateLiveChat(); }
  QCoro::Task<Result<SupportTicketEntity>> resumeSession(QString sessionId) {
    return repository_->getSupportTicketById(std::move(sessionId));
  }
  QCoro::Task<Result<void>> sendMessage(SendLiveChatMessageParams params) {
    return repository_->sendLiveChatMessage(std::move(params));
  }
  QCoro::Task<Result<void>> endSession(QString sessionId) { return repository_->endLiveChat(std::move(sessionId)); }

  // The reply of the first keyword group (trading, wallet, account, technical,
  // security) with a keyword inside the lower-cased text; without one, the default
  // reply for a text longer than 10 UTF-16 units, else none.
  static std::optional<QString> getContextualAutomatedMessage(const QString& message);

 private:
  std::shared_ptr<SupportRepository> repository_;
};

}  // namespace qv
