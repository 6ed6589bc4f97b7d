#pragma once

#include "injection/service_registry.h"

namespace qv {

// The profile cache, client, repository and its get, update and two-factor switch
// use cases, as lazy single instances. Needs the encrypted store and ApiClient.
void registerProfileFeature(ServiceRegistry& registry);

}  // namespace qv
