#pragma once
// The signed-in user's pushed notifications and announcements for the whole app.
// It follows the current profile: a published profile opens that user's
// notification socket, a published absence of profile closes it and empties the
// feed. It keeps the newest 100 notifications with their unread count and the
// latest announcement list, and republishes each change. Desktop notifications
// are raised by the socket data source itself, not here.

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <memory>

#include "core/json/json_reader.h"
#include "features/notification/domain/entities/announcement_entity.h"
#include "features/notification/domain/entities/notification_entity.h"

namespace qv {

class NotificationWebSocketDataSource;
struct ProfileEntity;
class ProfileService;

class GlobalNotificationService : public QObject {
  Q_OBJECT
 public:
  static constexpr int kMaxNotifications = 100;

  // Starts following the profile at once; connects now when a profile is current.
  GlobalNotificationService(std::shared_ptr<NotificationWebSocketDataSource> socket,
                            std::shared_ptr<ProfileService> profiles, QObject* parent = nullptr);
  ~GlobalNotificationService() override;

  // Copies of the cache.
  QList<NotificationEntity> notifications() const { return notifications_; }
  QList<AnnouncementEntity> announcements() const { return announcements_; }
  int unreadCount() const { return unreadCount_; }
  // True once a connect for the current user has finished and the pushed batches
  // are followed; false again after a disconnect.
  bool isListening() const { return bool(notificationsSubscription_); }

  // Stops following the profile, disposes the socket data source and publishes
  // nothing more. The instance is not used again.
  void dispose();
  bool isDisposed() const { return disposed_; }

 signals:
  // Each change of the cache, newest first; a copy.
  void notificationsStream(const QList<qv::NotificationEntity>& notifications);
  void announcementsStream(const QList<qv::AnnouncementEntity>& announcements);
  void unreadCountStream(int count);

 private:
  void onProfile(const std::optional<ProfileEntity>& profile);
  QCoro::Task<void> connectWebSocket(QString userId);
  QCoro::Task<void> disconnectWebSocket();
  void cancelBatchSubscriptions();
  void handleNewNotifications(const Json& items);
  void handleNewAnnouncements(const Json& items);

  std::shared_ptr<NotificationWebSocketDataSource> socket_;
  std::shared_ptr<ProfileService> profiles_;
  QList<NotificationEntity> notifications_;
  QList<AnnouncementEntity> announcements_;
  int unreadCount_ = 0;
  QMetaObject::Connection profileSubscription_;
  QMetaObject::Connection notificationsSubscription_;
  QMetaObject::Connection announcementsSubscription_;
  bool disposed_ = false;
};

}  // namespace qv
