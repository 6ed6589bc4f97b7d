#pragma once

#include <functional>

#include "injection/service_registry.h"

namespace qv {

// Fills the registry in start-up order. Run again, it empties the registry first
// (without disposing anything) and registers everything anew.
// `registerPlatform` registers the stores and the HTTP connection; none means
// registerPlatformObjects (tests pass in-memory stores).
void configureDependencies(ServiceRegistry& registry = ServiceRegistry::instance(),
                           const std::function<void(ServiceRegistry&)>& registerPlatform = {});

}  // namespace qv
