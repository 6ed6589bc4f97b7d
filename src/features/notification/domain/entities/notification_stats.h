/*
 * Plain value types that hold the notification list together with its totals, per-type counts and
 * trend, compared member by member.
 */
#pragma once
// Figures over all of the user's notifications, as the notification list reports them.

#include <QList>

#include "features/notification/domain/entities/notification_entity.h"

namespace qv {

// One counter per NotificationType value; a new type needs a field here and a line in both JSON
// converters.
struct NotificationTypeCounts {
  qint64 investment = 0;
  qint64 message = 0;
  qint64 alert = 0;
  qint64 system = 0;
  qint64 user = 0;

  bool operator==(const NotificationTypeCounts&) const = default;
};

struct NotificationTrend {
  double percentage = 0.0;
  bool increasing = true;

  bool operator==(const NotificationTrend&) const = default;
};

struct NotificationStats {
  qint64 total = 0;
  qint64 unread = 0;
  NotificationTypeCounts types;
  NotificationTrend trend;

  bool operator==(const NotificationStats&) const = default;
};

// The result of one list request, keeping the records and their figures together.
struct NotificationsWithStats {
  QList<NotificationEntity> notifications;
  NotificationStats stats;

  bool operator==(const NotificationsWithStats&) const = default;
};

}  // namespace qv
