#pragma once

namespace qv {

class ServiceRegistry;

// Registers the theme data source, repository, use cases and ThemeBloc (all
// built anew at each lookup) over the registry's PreferencesStore.
void registerTheme(ServiceRegistry& registry);

}  // namespace qv
