#pragma once

#include "injection/service_registry.h"

namespace qv {

// The forex price and position socket: one lazily built instance for the run, on
// the registry's encrypted store; an instance already registered is kept.
void registerForexSocket(ServiceRegistry& registry);

}  // namespace qv
