#include "features/notification/presentation/global_notification_service.h"

#include <QLoggingCategory>
#include <QPointer>
#include <algorithm>

#include "core/async/detached.h"
#include "features/notification/data/datasources/notification_websocket_data_source.h"
#include "features/notification/data/models/notification_model.h"
#include "features/profile/presentation/profile_service.h"

Q_LOGGING_CATEGORY(lcNotificationFeed, "qv.notification.feed")

namespace qv {

namespace {

// Builds one record per JSON object of the batch; other items and items that do
// not read are skipped.
template <class Model, class Entity>
QList<Entity> readBatch(const Json& items) {
  QList<Entity> built;
  if (!items.is_array()) return built;
  for (const Json& item : items) {
    if (!item.is_object()) continue;
    try {
      built.append(Model::fromJson(item));
    } catch (const std::exception&) {
      // One malformed item costs only that item.
    }
  }
  return built;
}

}  // namespace

GlobalNotificationService::GlobalNotificationService(std::shared_ptr<NotificationWebSocketDataSource> socket,
                                                     std::shared_ptr<ProfileService> profiles, QObject* parent)
    : QObject(parent), socket_(std::move(socket)), profiles_(std::move(profiles)) {
  profileSubscription_ = QObject::connect(profiles_.get(), &ProfileService::profileStream, this,
                                          [this](const std::optional<ProfileEntity>& p) { onProfile(p); });
  if (const auto& current = profiles_->currentProfile()) runDetached(connectWebSocket(current->id));
}

GlobalNotificationService::~GlobalNotificationService() {
  QObject::disconnect(profileSubscription_);
  cancelBatchSubscriptions();
}

void GlobalNotificationService::onProfile(const std::optional<ProfileEntity>& profile) {
  if (profile) {
    runDetached(connectWebSocket(profile->id));
  } else {
    runDetached(disconnectWebSocket());
  }
}

QCoro::Task<void> GlobalNotificationService::connectWebSocket(QString userId) {
  QPointer<GlobalNotificationService> self(this);
  // Not owned across the wait: a frame holding the data source would keep it, and
  // through it this wait, alive for ever. Its death ends the wait instead.
  const std::weak_ptr<NotificationWebSocketDataSource> weak = socket_;
  try {
    co_await socket_->connect(userId);
  } catch (const std::exception& e) {
    // The data source retries by itself; a failure here is only worth a diagnostic.
    qCDebug(lcNotificationFeed) << "connect failed:" << e.what();
    co_return;
  }
  const auto socket = weak.lock();
  if (!socket || !self || disposed_) co_return;
  // Resubscribe, so repeated connects never leave two subscriptions.
  cancelBatchSubscriptions();
  notificationsSubscription_ = QObject::connect(socket.get(), &NotificationWebSocketDataSource::notificationsReceived,
                                                this, [this](const Json& items) { handleNewNotifications(items); });
  announcementsSubscription_ = QObject::connect(socket.get(), &NotificationWebSocketDataSource::announcementsReceived,
                                                this, [this](const Json& items) { handleNewAnnouncements(items); });
}

QCoro::Task<void> GlobalNotificationService::disconnectWebSocket() {
  QPointer<GlobalNotificationService> self(this);
  const std::weak_ptr<NotificationWebSocketDataSource> weak = socket_;
  co_await socket_->disconnect();
  if (weak.expired() || !self || disposed_) co_return;
  cancelBatchSubscriptions();
  notifications_.clear();
  announcements_.clear();
  unreadCount_ = 0;
  emit notificationsStream({});
  emit announcementsStream({});
  emit unreadCountStream(0);
}

void GlobalNotificationService::cancelBatchSubscriptions() {
  QObject::disconnect(notificationsSubscription_);
  QObject::disconnect(announcementsSubscription_);
  notificationsSubscription_ = {};
  announcementsSubscription_ = {};
}

void GlobalNotificationService::handleNewNotifications(const Json& items) {
  if (disposed_) return;
  QList<NotificationEntity> built = readBatch<NotificationModel, NotificationEntity>(items);
  if (built.isEmpty()) return;  // a batch with nothing readable changes nothing
  built.append(notifications_);
  if (built.size() > kMaxNotifications) built.resize(kMaxNotifications);
  notifications_ = std::move(built);
  unreadCount_ = int(std::count_if(notifications_.cbegin(), notifications_.cend(),
                                   [](const NotificationEntity& n) { return !n.read; }));
  emit unreadCountStream(unreadCount_);
  const QList<NotificationEntity> published = notifications_;
  emit notificationsStream(published);
}

void GlobalNotificationService::handleNewAnnouncements(const Json& items) {
  if (disposed_) return;
  // The whole list is replaced, by an empty one too.
  announcements_ = readBatch<AnnouncementModel, AnnouncementEntity>(items);
  const QList<AnnouncementEntity> published = announcements_;
  emit announcementsStream(published);
}

void GlobalNotificationService::dispose() {
  if (disposed_) return;
  disposed_ = true;
  QObject::disconnect(profileSubscription_);
  profileSubscription_ = {};
  cancelBatchSubscriptions();
  socket_->dispose();
}

}  // namespace qv
