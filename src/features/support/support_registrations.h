#pragma once

#include "features/support/presentation/pages/support_desk_dependencies.h"

namespace qv {

class ServiceRegistry;

// The support data sources, repository, use cases and page state holders, each
// built anew at every lookup, so each thread page gets its own ticket socket. Needs ApiClient and
// SecureStore registered.
void registerSupportFeature(ServiceRegistry& registry);

// What the tickets page needs to open its pages, each lookup giving a new holder.
// The registry must outlive the pages.
SupportDeskDependencies supportDeskDependenciesFrom(ServiceRegistry& registry);

}  // namespace qv
