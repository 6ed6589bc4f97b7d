#pragma once
// Which pushed notifications become desktop notifications, and how they look.

#include <QString>
#include <optional>

#include "core/json/json_reader.h"
#include "core/services/notification_platform.h"

namespace qv {

// True when a pushed notification object is to be raised on the desktop: trading,
// margin, security and wallet kinds pass, chatty kinds never do, and an unknown
// kind passes only when its texts talk about trading.
bool shouldPushLocalNotification(const Json& item);

struct LocalNotification {
  QString key;  // identifies the notification among those already raised
  NotificationCategory category = NotificationCategory::TRADING;
  NotificationPriority priority = NotificationPriority::HIGH;
  QString title;
  QString body;

  bool operator==(const LocalNotification&) const = default;
};

// The desktop notification for a pushed item that passed the filter; none when it
// has neither title nor message. Category and priority read "type" only.
std::optional<LocalNotification> localNotificationFor(const Json& item);
// "id" as text, else title + ":" + message (an absent value reads "null").
QString localNotificationKey(const Json& item);

}  // namespace qv
