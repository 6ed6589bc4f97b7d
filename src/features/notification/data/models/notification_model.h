#pragma once
// Wire forms of the notification records. Reading is strict about types: a key
// that holds the wrong kind of value throws FormatException and the caller decides
// what to skip. Dates and actions never make a record fail.

#include "core/json/json_reader.h"
#include "features/notification/domain/entities/announcement_entity.h"
#include "features/notification/domain/entities/notification_entity.h"
#include "features/notification/domain/entities/notification_stats.h"

namespace qv {

struct NotificationActionModel {
  static NotificationAction fromJson(const Json& map);
  static Json toJson(const NotificationAction& action);
};

struct NotificationModel : NotificationEntity {
  static NotificationModel fromJson(const Json& map);
  static Json toJson(const NotificationEntity& entity);
  Json toJson() const { return toJson(*this); }
};

struct AnnouncementModel : AnnouncementEntity {
  static AnnouncementModel fromJson(const Json& map);
  static Json toJson(const AnnouncementEntity& entity);
  Json toJson() const { return toJson(*this); }
};

struct NotificationTypeCountsModel : NotificationTypeCounts {
  static NotificationTypeCountsModel fromJson(const Json& map);
  static Json toJson(const NotificationTypeCounts& counts);
};

struct NotificationTrendModel : NotificationTrend {
  static NotificationTrendModel fromJson(const Json& map);
  static Json toJson(const NotificationTrend& trend);
};

struct NotificationStatsModel : NotificationStats {
  static NotificationStatsModel fromJson(const Json& map);
  static Json toJson(const NotificationStats& stats);
  Json toJson() const { return toJson(*this); }
};

}  // namespace qv
