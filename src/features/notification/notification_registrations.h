#pragma once

namespace qv {

class ServiceRegistry;

// The notification feature's registrations, in start-up order: its data sources,
// the list's repository, use cases and state holder, the feed as the core's eager single instance, then the feature's
// own feed in its place (the first one is disposed before the second is built). Needs the encrypted store and
// ProfileService registered.
void registerNotification(ServiceRegistry& registry);

// The notification feature's data sources, new at every lookup:
// NotificationWebSocketDataSource (on the encrypted store) and
// NotificationRemoteDataSource (on ApiClient).
void registerNotificationDataSources(ServiceRegistry& registry);

// The notification list's keys, new at every lookup: NotificationRepository (on a
// socket of its own that nobody connects), its five use cases and NotificationBloc.
void registerNotificationList(ServiceRegistry& registry);

// The notification feed among the core's eager single instances: a
// GlobalNotificationService on a data source of its own and the ProfileService,
// disposed with its dispose() when the key is unregistered.
void registerGlobalNotificationService(ServiceRegistry& registry);

// The notification feature's own registration: replaces the feed registered with
// the core services, disposing that one before the new one is built.
void registerNotificationFeature(ServiceRegistry& registry);

}  // namespace qv
