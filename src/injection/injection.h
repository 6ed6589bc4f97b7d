#pragma once

#include "injection/service_registry.h"

namespace qv {

// Fills the registry in start-up order. Run again, it empties the registry first
// (without disposing anything) and registers everything anew.
void configureDependencies(ServiceRegistry& registry = ServiceRegistry::instance());

}  // namespace qv
