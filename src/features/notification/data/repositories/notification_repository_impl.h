#pragma once

#include <exception>
#include <memory>

#include "features/notification/data/datasources/notification_remote_data_source.h"
#include "features/notification/data/datasources/notification_websocket_data_source.h"
#include "features/notification/domain/repositories/notification_repository.h"

namespace qv {

// Reads the list answer into records (readNotificationListAnswer: one element that
// does not read fails the whole list) and maps errors: a ServerException to a
// server failure, a NetworkException of any kind to a network failure, anything else
// to an unknown failure carrying the error's text.
class NotificationRepositoryImpl : public NotificationRepository {
 public:
  NotificationRepositoryImpl(std::shared_ptr<NotificationRemoteDataSource> remote,
                             std::shared_ptr<NotificationWebSocketDataSource> socket);

  QCoro::Task<Result<NotificationsWithStats>> getNotifications() override;
  QCoro::Task<Result<void>> markAllNotificationsAsRead() override;
  QCoro::Task<void> disconnectWebSocket() override;

  static Failure failureOf(std::exception_ptr error);

 private:
  std::shared_ptr<NotificationRemoteDataSource> remote_;
  std::shared_ptr<NotificationWebSocketDataSource> socket_;
};

}  // namespace qv
