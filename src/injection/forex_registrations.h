#pragma once

#include "injection/service_registry.h"

namespace qv {

// The forex REST client, a lazy single instance on the registry's ApiClient;
// an instance already registered is kept.
void registerForexFeature(ServiceRegistry& registry);

}  // namespace qv
