#pragma once

namespace qv {

class ServiceRegistry;

// The news chain, a new object at every lookup: the remote source (on the shared
// ApiClient, at AppConfig::newsApiBaseUrl(); its caches are process-wide), the
// local source (on the preferences store), the repository, the four use cases and
// the news page's NewsBloc.
// Needs ApiClient, the preferences store and NetworkInfo registered.
void registerNews(ServiceRegistry& registry);

}  // namespace qv
