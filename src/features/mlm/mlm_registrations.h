#pragma once

namespace qv {

class ServiceRegistry;

// The affiliate network's data source, repository, use cases and state holders,
// each built anew on every lookup. Nothing here keeps a user's data.
void registerMlm(ServiceRegistry& registry);

}  // namespace qv
