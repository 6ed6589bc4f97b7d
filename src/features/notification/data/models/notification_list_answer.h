#pragma once

#include "core/json/json_reader.h"
#include "features/notification/domain/entities/notification_stats.h"

namespace qv {

// The notification list answer: every element of "notifications" (absent or null:
// none) must read as a notification, and "stats" (absent or null: the zero figures)
// as the figures. Throws FormatException (or json::TypeError) when it does not read.
NotificationsWithStats readNotificationListAnswer(const Json& answer);

}  // namespace qv
