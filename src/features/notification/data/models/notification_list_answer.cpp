/*
 * Turns the raw list answer into notifications and figures; a single element that does not read
 * makes the whole call throw, so no partial list is returned.
 */
#include "features/notification/data/models/notification_list_answer.h"

#include "core/errors/exceptions.h"
#include "features/notification/data/models/notification_model.h"

namespace qv {

NotificationsWithStats readNotificationListAnswer(const Json& answer) {
  NotificationsWithStats out;
  if (const Json* items = json::find(answer, "notifications")) {
    if (!items->is_array()) throw FormatException(QStringLiteral("\"notifications\" is not a list"));
    out.notifications.reserve(static_cast<qsizetype>(items->size()));
    for (const Json& item : *items) out.notifications.append(NotificationModel::fromJson(item));
  }
  const Json* stats = json::find(answer, "stats");
  // Missing figures go through the same fromJson() as an empty object.
  out.stats = NotificationStatsModel::fromJson(stats ? *stats : Json::object());
  return out;
}

}  // namespace qv
