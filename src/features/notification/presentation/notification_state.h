#pragma once
// States of the notification list's state holder; all compare by value. Every
// state after loading carries its own copy of the held lists, figures and
// connection flag.

#include <QList>
#include <QString>
#include <variant>

#include "features/notification/domain/entities/announcement_entity.h"
#include "features/notification/domain/entities/notification_stats.h"

namespace qv {

struct NotificationInitial {
  bool operator==(const NotificationInitial&) const = default;
};
struct NotificationLoading {
  bool operator==(const NotificationLoading&) const = default;
};
struct NotificationLoaded {
  QList<NotificationEntity> notifications;
  QList<AnnouncementEntity> announcements;
  NotificationStats stats;
  bool isConnected = false;
  bool isRefreshing = false;

  NotificationLoaded copyWith(bool connected) const {
    NotificationLoaded copy = *this;
    copy.isConnected = connected;
    return copy;
  }
  bool operator==(const NotificationLoaded&) const = default;
};
struct NotificationError {
  QString message;
  QList<NotificationEntity> notifications;
  QList<AnnouncementEntity> announcements;
  NotificationStats stats;
  bool isConnected = false;
  bool operator==(const NotificationError&) const = default;
};
// `message` says what is being done.
struct NotificationActionInProgress {
  QList<NotificationEntity> notifications;
  QList<AnnouncementEntity> announcements;
  NotificationStats stats;
  bool isConnected = false;
  QString message;
  bool operator==(const NotificationActionInProgress&) const = default;
};
// `message` says what was done.
struct NotificationActionSuccess {
  QString message;
  QList<NotificationEntity> notifications;
  QList<AnnouncementEntity> announcements;
  NotificationStats stats;
  bool isConnected = false;
  bool operator==(const NotificationActionSuccess&) const = default;
};

using NotificationState = std::variant<NotificationInitial, NotificationLoading, NotificationLoaded, NotificationError,
                                       NotificationActionInProgress, NotificationActionSuccess>;

}  // namespace qv
