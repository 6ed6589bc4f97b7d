#pragma once

namespace qv {

class ServiceRegistry;

// The forex feature's registrations, in start-up order: registerForexFeature,
// registerForexSocket, registerForexSession. Each keeps an instance already
// registered, and none is built before its first lookup.
void registerForex(ServiceRegistry& registry);

// The forex REST client, a lazy single instance on the registry's ApiClient.
void registerForexFeature(ServiceRegistry& registry);

// The forex price and position socket: one lazily built instance for the run, on
// the registry's encrypted store.
void registerForexSocket(ServiceRegistry& registry);

// The forex terminal session: one lazily built instance for the run, on the
// registry's forex REST client, forex socket and preferences store (the first
// lookup builds all three).
void registerForexSession(ServiceRegistry& registry);

}  // namespace qv
