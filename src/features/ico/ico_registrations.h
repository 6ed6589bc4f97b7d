#pragma once

namespace qv {

class ServiceRegistry;

// The token creator's and the ICO add-on's data sources, repositories, use cases
// and state holders, each built anew on every lookup. Nothing here keeps a
// user's data.
void registerIco(ServiceRegistry& registry);

}  // namespace qv
