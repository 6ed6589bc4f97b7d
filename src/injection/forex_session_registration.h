#pragma once

#include "injection/service_registry.h"

namespace qv {

// The forex terminal session: one lazily built instance for the run, on the
// registry's forex REST client, forex socket and preferences store (the first
// lookup builds all three); an instance already registered is kept.
void registerForexSession(ServiceRegistry& registry);

}  // namespace qv
