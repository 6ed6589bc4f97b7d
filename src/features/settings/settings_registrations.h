#pragma once

namespace qv {

class ServiceRegistry;

// The server settings chain: its data sources, repository and use case, and a
// new SettingsBloc at every lookup. Needs ApiClient, the preferences store and
// NetworkInfo registered.
void registerSettings(ServiceRegistry& registry);

}  // namespace qv
