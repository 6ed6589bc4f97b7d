#pragma once

#include "injection/service_registry.h"

namespace qv {

// The session store, the authentication client, its repository and use cases, as
// lazy single instances. Needs the stores and ApiClient registered.
void registerAuthFeature(ServiceRegistry& registry);

}  // namespace qv
