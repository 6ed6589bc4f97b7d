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

// Lets go of everything configureDependencies built, while the application object
// still lives: every request still waiting for its answer ends (its caller resumes
// now and lets go of what it holds), the process-wide profile service lets go of
// its state holder, the registry is emptied, and what that handed to deleteLater
// is deleted. The process-wide profile service would otherwise keep the state
// holder, its client and the connection object with its network thread past the
// application object, to be torn down among the process's globals: a late event
// of that thread then reaches an object already gone.
void releaseDependencies(ServiceRegistry& registry = ServiceRegistry::instance());

}  // namespace qv
