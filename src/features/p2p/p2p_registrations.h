#pragma once

namespace qv {
class ServiceRegistry;
}

namespace qv::p2p {

// The P2P sources, built anew at every lookup, and the P2P caches named to the
// sign-out cleaner.
void registerP2P(ServiceRegistry& r);

}  // namespace qv::p2p
