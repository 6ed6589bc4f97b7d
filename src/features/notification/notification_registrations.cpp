#include "features/notification/notification_registrations.h"

#include "core/storage/secure_store.h"
#include "features/notification/data/datasources/notification_websocket_data_source_impl.h"
#include "features/notification/presentation/global_notification_service.h"
#include "features/profile/presentation/profile_service.h"
#include "injection/service_registry.h"

namespace qv {

namespace {

ServiceRegistry::Builder<GlobalNotificationService> feedBuilder(ServiceRegistry& r) {
  return [&r] {
    auto socket = r.get<NotificationWebSocketDataSource>();
    return std::make_shared<GlobalNotificationService>(std::move(socket), r.get<ProfileService>());
  };
}

void disposeFeed(GlobalNotificationService& feed) {
  feed.dispose();
}

}  // namespace

void registerNotification(ServiceRegistry& r) {
  registerNotificationDataSources(r);
  registerGlobalNotificationService(r);
  registerNotificationFeature(r);
}

void registerNotificationDataSources(ServiceRegistry& r) {
  r.registerFactory<NotificationWebSocketDataSource>([&r]() -> std::shared_ptr<NotificationWebSocketDataSource> {
    // Without an encrypted store the handshake simply carries no session headers.
    auto store = r.isRegistered<SecureStore>() ? r.get<SecureStore>() : nullptr;
    return std::make_shared<NotificationWebSocketDataSourceImpl>(std::move(store));
  });
}

void registerGlobalNotificationService(ServiceRegistry& r) {
  r.registerEagerSingleton<GlobalNotificationService>(feedBuilder(r), disposeFeed);
}

void registerNotificationFeature(ServiceRegistry& r) {
  r.replaceEagerSingleton<GlobalNotificationService>(feedBuilder(r), disposeFeed);
}

}  // namespace qv
