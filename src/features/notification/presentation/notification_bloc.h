#pragma once
// The state holder of a notification list: loads it with its figures, refreshes,
// marks all read, empties it locally and merges pushed batches. No screen looks
// it up; the user's pushed notifications reach the desktop through the
// notification feed (GlobalNotificationService).
//
// Start-listening has no handler: the feed already holds the user's one socket,
// whose push step raises the desktop notifications, and a second socket for the
// same user would raise each of them twice. Pushed batches and connection changes
// arrive as events from whoever holds a socket.
//
// Marking one notification read or unread and deleting one have no request (the
// events name no notification): each shows its in-progress state, then (mark
// unread after 500 ms) the list as it was, claiming no change that did not happen.

#include <memory>

#include "core/state/state_holder.h"
#include "core/time/clock.h"
#include "features/notification/domain/usecases/notification_usecases.h"
#include "features/notification/presentation/notification_event.h"
#include "features/notification/presentation/notification_state.h"

namespace qv {

class NotificationBloc : public Bloc<NotificationEvent, NotificationState> {
  Q_OBJECT
 public:
  NotificationBloc(std::shared_ptr<NotificationRepository> repository,
                   std::shared_ptr<GetNotificationsUseCase> getNotifications,
                   std::shared_ptr<MarkNotificationReadUseCase> markRead,
                   std::shared_ptr<MarkAllNotificationsReadUseCase> markAllRead,
                   std::shared_ptr<DeleteNotificationUseCase> deleteNotification,
                   std::shared_ptr<ConnectWebSocketUseCase> connectWebSocket, Clock& clock = Clock::system());

  // Closing: disconnects the socket through the repository, then closes the holder
  // (when it still exists).
  QCoro::Task<void> closeAndDisconnect();

 protected:
  QCoro::Task<void> handle(NotificationEvent event) override;

 private:
  QCoro::Task<void> fetch();
  QCoro::Task<void> markAllRead();
  QCoro::Task<void> stopListening();
  QCoro::Task<void> waitThenShowList(QString inProgress, qint64 waitMs);
  QCoro::Task<void> deleteAll();
  void receiveNotifications(const Json& items);
  void receiveAnnouncements(const Json& items);
  void connectionChanged(bool connected);

  NotificationLoaded loaded(bool refreshing) const;
  NotificationError error(QString message) const;
  NotificationActionInProgress inProgress(QString message) const;

  std::shared_ptr<NotificationRepository> repository_;
  std::shared_ptr<GetNotificationsUseCase> getNotifications_;
  std::shared_ptr<MarkAllNotificationsReadUseCase> markAllRead_;
  // Held as built; they have no operation to call.
  [[maybe_unused]] std::shared_ptr<MarkNotificationReadUseCase> markRead_;
  [[maybe_unused]] std::shared_ptr<DeleteNotificationUseCase> deleteNotification_;
  [[maybe_unused]] std::shared_ptr<ConnectWebSocketUseCase> connectWebSocket_;
  Clock& clock_;

  QList<NotificationEntity> notifications_;
  QList<AnnouncementEntity> announcements_;
  NotificationStats stats_;
  bool isConnected_ = false;
};

}  // namespace qv
