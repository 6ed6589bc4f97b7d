/*
 * Tells the registry how to build the blog's data source, author service and two blocs, and offers
 * the author lookup as a plain callable. Each factory resolves what it depends on when it runs,
 * not when it is registered.
 */
#include "features/blog/blog_registrations.h"

#include "core/network/api_client.h"
#include "features/blog/data/datasources/blog_remote_data_source.h"
#include "features/blog/data/services/blog_author_service.h"
#include "features/blog/presentation/blog_bloc.h"
#include "injection/service_registry.h"

namespace qv {

// The factories capture the registry by reference, so it must outlive their use.
void registerBlog(ServiceRegistry& r) {
  r.registerFactory<BlogRemoteDataSource>(
      [&r] { return std::make_shared<BlogRemoteDataSourceImpl>(r.get<ApiClient>()); });
  r.registerFactory<BlogAuthorService>(
      [&r] { return std::make_shared<BlogAuthorService>(r.get<BlogRemoteDataSource>()); });
  r.registerFactory<BlogBloc>([&r] { return makeStateHolder<BlogBloc>(r.get<BlogRemoteDataSource>()); });
  r.registerFactory<AuthorsBloc>([&r] { return makeStateHolder<AuthorsBloc>(r.get<BlogRemoteDataSource>()); });
}

// The service is resolved once, here; later calls of the returned function share that instance.
std::function<QCoro::Task<std::optional<AuthorEntity>>()> blogAuthorLookup(ServiceRegistry& r) {
  // The lookup keeps its service, which keeps its client, for as long as it is held.
  std::shared_ptr<BlogAuthorService> service = r.get<BlogAuthorService>();
  return [service] { return service->getCurrentUserAuthor(); };
}

}  // namespace qv
