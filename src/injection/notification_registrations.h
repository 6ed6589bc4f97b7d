#pragma once

#include "injection/service_registry.h"

namespace qv {

// The notification feature's data sources: NotificationWebSocketDataSource, a new
// NotificationWebSocketDataSourceImpl at every lookup, on the encrypted store.
void registerNotificationDataSources(ServiceRegistry& registry);

}  // namespace qv
