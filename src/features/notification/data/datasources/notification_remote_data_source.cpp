#include "features/notification/data/datasources/notification_remote_data_source.h"

#include "core/errors/exceptions.h"
#include "core/network/api_client.h"

namespace qv {

namespace {

const QString kNotificationListPath = QStringLiteral("/api/user/notification");
const QString kMarkAllReadPath = QStringLiteral("/api/user/notification/mark-all-read");

}  // namespace

// Nothing of the source is read after a wait: it may be gone when the answer comes.

NotificationRemoteDataSourceImpl::NotificationRemoteDataSourceImpl(std::shared_ptr<ApiClient> api)
    : api_(std::move(api)) {}

QCoro::Task<Json> NotificationRemoteDataSourceImpl::getNotifications() {
  const auto api = api_;
  ApiResponse response = co_await api->get(kNotificationListPath);
  // Only 200 carries the list; another success status (204, say) is a failure.
  if (response.status != 200) {
    throw AppException(QStringLiteral("Failed to fetch notifications: %1").arg(response.status));
  }
  if (!response.data.is_object()) throw FormatException(QStringLiteral("Notification list is not a JSON object"));
  co_return std::move(response.data);
}

QCoro::Task<void> NotificationRemoteDataSourceImpl::markAllNotificationsAsRead() {
  const auto api = api_;
  const ApiResponse response = co_await api->post(kMarkAllReadPath);
  if (response.status != 200) {
    throw AppException(QStringLiteral("Failed to mark all notifications as read: %1").arg(response.status));
  }
}

}  // namespace qv
