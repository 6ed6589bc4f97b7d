#pragma once
// The notification list over REST: the user's notifications with their figures,
// and marking them all read.

#include <QCoro/QCoroTask>
#include <memory>

#include "core/json/json_reader.h"

namespace qv {

class ApiClient;

// Throws on any failure: the client's AppException kinds as they come, an
// AppException naming the status for an answer other than 200, FormatException for
// a list answer that is not an object.
class NotificationRemoteDataSource {
 public:
  virtual ~NotificationRemoteDataSource() = default;
  // The list answer as sent: {"notifications": [...], "stats": {...}}.
  virtual QCoro::Task<Json> getNotifications() = 0;
  virtual QCoro::Task<void> markAllNotificationsAsRead() = 0;
};

class NotificationRemoteDataSourceImpl : public NotificationRemoteDataSource {
 public:
  explicit NotificationRemoteDataSourceImpl(std::shared_ptr<ApiClient> api);

  QCoro::Task<Json> getNotifications() override;
  QCoro::Task<void> markAllNotificationsAsRead() override;

 private:
  std::shared_ptr<ApiClient> api_;
};

}  // namespace qv
