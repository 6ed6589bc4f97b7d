#include "injection/notification_registrations.h"

#include "core/storage/secure_store.h"
#include "features/notification/data/datasources/notification_websocket_data_source_impl.h"

namespace qv {

void registerNotificationDataSources(ServiceRegistry& r) {
  r.registerFactory<NotificationWebSocketDataSource>([&r]() -> std::shared_ptr<NotificationWebSocketDataSource> {
    // Without an encrypted store the handshake simply carries no session headers.
    auto store = r.isRegistered<SecureStore>() ? r.get<SecureStore>() : nullptr;
    return std::make_shared<NotificationWebSocketDataSourceImpl>(std::move(store));
  });
}

}  // namespace qv
