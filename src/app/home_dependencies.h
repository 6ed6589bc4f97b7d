#pragma once

#include "features/home/presentation/pages/home_page.h"

namespace qv {

class ServiceRegistry;

// The home shell's collaborators from `registry`: the sign-in and profile state
// holders and the profile service, and the forex session and socket when they
// are registered.
HomeDependencies homeDependenciesFrom(ServiceRegistry& registry);

}  // namespace qv
