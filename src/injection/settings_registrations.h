#pragma once

namespace qv {

class ServiceRegistry;

// The server settings chain and the app-wide maintenance flag.
void registerSettingsFeature(ServiceRegistry& r);

}  // namespace qv
