#pragma once

#include "injection/service_registry.h"

namespace qv {

// The notification feature's data sources: NotificationWebSocketDataSource, a new
// NotificationWebSocketDataSourceImpl at every lookup, on the encrypted store.
void registerNotificationDataSources(ServiceRegistry& registry);

// The notification feed among the core's eager single instances: a
// GlobalNotificationService on a data source of its own and the ProfileService,
// disposed with its dispose() when the key is unregistered.
void registerGlobalNotificationService(ServiceRegistry& registry);

// The notification feature's own registration: replaces the feed registered with
// the core services, disposing that one before the new one is built.
void registerNotificationFeature(ServiceRegistry& registry);

}  // namespace qv
