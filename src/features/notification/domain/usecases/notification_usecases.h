/*
 * Wraps repository operations as single-purpose objects sharing one call shape. The two working
 * use cases forward to the repository and hand back its task unchanged, so failures arrive in the
 * Result. The remaining three inherit a common base that only stores the repository.
 */
#pragma once
// The notification use cases. Marking one notification read, deleting one and
// connecting the socket have no operation: no request exists for them.

#include <memory>

#include "core/usecases/usecase.h"
#include "features/notification/domain/repositories/notification_repository.h"

namespace qv {

class GetNotificationsUseCase : public UseCase<NotificationsWithStats, NoParams> {
 public:
  // Shares ownership of the repository, which must not be null because call uses it unchecked.
  explicit GetNotificationsUseCase(std::shared_ptr<NotificationRepository> repository)
      : repository_(std::move(repository)) {}
  QCoro::Task<Result<NotificationsWithStats>> call(NoParams) override { return repository_->getNotifications(); }

 private:
  std::shared_ptr<NotificationRepository> repository_;
};

class MarkAllNotificationsReadUseCase : public UseCase<void, NoParams> {
 public:
  explicit MarkAllNotificationsReadUseCase(std::shared_ptr<NotificationRepository> repository)
      : repository_(std::move(repository)) {}
  // Takes no identifiers: the request covers all notifications at once.
  QCoro::Task<Result<void>> call(NoParams) override { return repository_->markAllNotificationsAsRead(); }

 private:
  std::shared_ptr<NotificationRepository> repository_;
};

// Built with the repository like the others, and without an operation.
class NotificationUseCaseWithoutOperation {
 public:
  // The derived classes inherit this constructor, so the registry can build them with the same
  // template as the working use cases.
  explicit NotificationUseCaseWithoutOperation(std::shared_ptr<NotificationRepository> repository)
      : repository_(std::move(repository)) {}

 protected:
  std::shared_ptr<NotificationRepository> repository_;
};

// A distinct type of its own, which lets it be registered and looked up separately from its
// siblings.
class MarkNotificationReadUseCase : public NotificationUseCaseWithoutOperation {
 public:
  using NotificationUseCaseWithoutOperation::NotificationUseCaseWithoutOperation;
};
class DeleteNotificationUseCase : public NotificationUseCaseWithoutOperation {
 public:
  using NotificationUseCaseWithoutOperation::NotificationUseCaseWithoutOperation;
};
class ConnectWebSocketUseCase : public NotificationUseCaseWithoutOperation {
 public:
  using NotificationUseCaseWithoutOperation::NotificationUseCaseWithoutOperation;
};

}  // namespace qv
