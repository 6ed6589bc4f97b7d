/*
 * Tells the service registry how to build the notification feature. The data sources, repository,
 * use cases and state holder are registered as factories whose lambdas look up their dependencies
 * only when run. The feed is an eager single instance, registered once and then replaced using the
 * same builder and disposer. The lambdas hold the registry by reference, so it must outlive them.
 */
#include "features/notification/notification_registrations.h"

#include "core/network/api_client.h"
#include "core/storage/secure_store.h"
#include "features/notification/data/datasources/notification_remote_data_source.h"
#include "features/notification/data/datasources/notification_websocket_data_source_impl.h"
#include "features/notification/data/repositories/notification_repository_impl.h"
#include "features/notification/presentation/global_notification_service.h"
#include "features/notification/presentation/notification_bloc.h"
#include "features/profile/presentation/profile_service.h"
#include "injection/service_registry.h"

namespace qv {

namespace {

// Shared by the first registration and the replacement, so both feeds are put together alike. Each
// run looks up a fresh socket data source, because that key is a factory.
ServiceRegistry::Builder<GlobalNotificationService> feedBuilder(ServiceRegistry& r) {
  return [&r] {
    // A separate statement fixes the lookup order, which C++ leaves open between function
    // arguments.
    auto socket = r.get<NotificationWebSocketDataSource>();
    return std::make_shared<GlobalNotificationService>(std::move(socket), r.get<ProfileService>());
  };
}

// Stops the feed explicitly, since other holders of the shared pointer could keep the object alive
// after the registry lets go.
void disposeFeed(GlobalNotificationService& feed) {
  feed.dispose();
}

// Fits any use case whose constructor takes just the repository. Each one built gets a repository
// of its own.
template <class UseCase>
void registerNotificationUseCase(ServiceRegistry& r) {
  r.registerFactory<UseCase>([&r] { return std::make_shared<UseCase>(r.get<NotificationRepository>()); });
}

}  // namespace

void registerNotification(ServiceRegistry& r) {
  // The data sources come first because building the eager feed needs the socket key.
  registerNotificationDataSources(r);
  registerNotificationList(r);
  registerGlobalNotificationService(r);
  registerNotificationFeature(r);
}

void registerNotificationDataSources(ServiceRegistry& r) {
  r.registerFactory<NotificationWebSocketDataSource>([&r]() -> std::shared_ptr<NotificationWebSocketDataSource> {
    // Without an encrypted store the handshake simply carries no session headers.
    auto store = r.isRegistered<SecureStore>() ? r.get<SecureStore>() : nullptr;
    return std::make_shared<NotificationWebSocketDataSourceImpl>(std::move(store));
  });
  r.registerFactory<NotificationRemoteDataSource>(
      [&r] { return std::make_shared<NotificationRemoteDataSourceImpl>(r.get<ApiClient>()); });
}

void registerNotificationList(ServiceRegistry& r) {
  // The repository's socket is a new one that nobody connects.
  r.registerFactory<NotificationRepository>([&r] {
    auto remote = r.get<NotificationRemoteDataSource>();
    return std::make_shared<NotificationRepositoryImpl>(std::move(remote), r.get<NotificationWebSocketDataSource>());
  });
  registerNotificationUseCase<GetNotificationsUseCase>(r);
  registerNotificationUseCase<MarkNotificationReadUseCase>(r);
  registerNotificationUseCase<MarkAllNotificationsReadUseCase>(r);
  registerNotificationUseCase<DeleteNotificationUseCase>(r);
  registerNotificationUseCase<ConnectWebSocketUseCase>(r);
  r.registerFactory<NotificationBloc>([&r] {
    // Every lookup of the repository key builds a new one, so a single bloc brings six: its own
    // and one inside each of the five use cases.
    auto repository = r.get<NotificationRepository>();
    auto getNotifications = r.get<GetNotificationsUseCase>();
    auto markRead = r.get<MarkNotificationReadUseCase>();
    auto markAllRead = r.get<MarkAllNotificationsReadUseCase>();
    auto deleteNotification = r.get<DeleteNotificationUseCase>();
    return makeStateHolder<NotificationBloc>(std::move(repository), std::move(getNotifications), std::move(markRead),
                                             std::move(markAllRead), std::move(deleteNotification),
                                             r.get<ConnectWebSocketUseCase>());
  });
}

void registerGlobalNotificationService(ServiceRegistry& r) {
  r.registerEagerSingleton<GlobalNotificationService>(feedBuilder(r), disposeFeed);
}

void registerNotificationFeature(ServiceRegistry& r) {
  // Needs the registration made by registerGlobalNotificationService to be in place, as it takes
  // over the same key.
  r.replaceEagerSingleton<GlobalNotificationService>(feedBuilder(r), disposeFeed);
}

}  // namespace qv
