#pragma once
// The notification list and the user's notification socket, as the state holder sees them.

#include <QCoro/QCoroTask>

#include "core/errors/failures.h"
#include "features/notification/domain/entities/notification_stats.h"

namespace qv {

class NotificationRepository {
 public:
  virtual ~NotificationRepository() = default;
  virtual QCoro::Task<Result<NotificationsWithStats>> getNotifications() = 0;
  virtual QCoro::Task<Result<void>> markAllNotificationsAsRead() = 0;
  // Completes when the socket is closed.
  virtual QCoro::Task<void> disconnectWebSocket() = 0;
};

}  // namespace qv
