#pragma once

namespace qv {

class ServiceRegistry;

// The support data sources, repository, use cases and page state holders, each
// built anew at every lookup, so each thread page gets its own ticket socket. Needs ApiClient and
// SecureStore registered.
void registerSupportFeature(ServiceRegistry& registry);

}  // namespace qv
