#pragma once

#include "injection/service_registry.h"

namespace qv {

// The session store, the authentication client, its repository, use cases and
// AuthBloc (kept when already registered), as lazy single instances. Needs the
// stores, ApiClient and ProfileService registered.
void registerAuthFeature(ServiceRegistry& registry);

}  // namespace qv
