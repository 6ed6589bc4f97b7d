#pragma once

namespace qv {

class ServiceRegistry;

// The store's data sources, repositories and use cases, each built anew on every
// lookup, and the stored cart named to the sign-out cleaner.
void registerStore(ServiceRegistry& registry);

}  // namespace qv
