/*
 * Tells the registry how to build the news objects, from the two data sources through the
 * repository and the use cases up to the bloc. Each factory looks up its dependencies when it
 * runs, not when it is registered, so the order of the registrations here does not matter; what
 * they look up has to be there by the first lookup.
 */
#include "features/news/news_registrations.h"

#include "core/config/app_config.h"
#include "core/network/api_client.h"
#include "core/network/network_info.h"
#include "core/storage/preferences_store.h"
#include "features/news/data/datasources/news_local_data_source.h"
#include "features/news/data/datasources/news_remote_data_source.h"
#include "features/news/data/repositories/news_repository_impl.h"
#include "features/news/domain/usecases/get_latest_news_usecase.h"
#include "features/news/domain/usecases/get_news_categories_usecase.h"
#include "features/news/domain/usecases/get_trending_news_usecase.h"
#include "features/news/domain/usecases/search_news_usecase.h"
#include "features/news/presentation/bloc/news_bloc.h"
#include "injection/service_registry.h"

namespace qv {

void registerNews(ServiceRegistry& r) {
  // The factories hold the registry by reference, so it must outlive them.
  r.registerFactory<NewsRemoteDataSource>(
      [&r] { return std::make_shared<NewsRemoteDataSourceImpl>(r.get<ApiClient>(), AppConfig::newsApiBaseUrl()); });
  r.registerFactory<NewsLocalDataSource>(
      [&r] { return std::make_shared<NewsLocalDataSourceImpl>(r.get<PreferencesStore>()); });
  r.registerFactory<NewsRepository>([&r] {
    return std::make_shared<NewsRepositoryImpl>(r.get<NewsRemoteDataSource>(), r.get<NewsLocalDataSource>(),
                                                r.get<NetworkInfo>());
  });
  // Each use case looks up the repository for itself. One NewsBloc therefore ends up with five
  // repository objects, four in its use cases and one of its own, and must not count on state kept
  // in any single one.
  r.registerFactory<GetLatestNewsUseCase>(
      [&r] { return std::make_shared<GetLatestNewsUseCase>(r.get<NewsRepository>()); });
  r.registerFactory<GetTrendingNewsUseCase>(
      [&r] { return std::make_shared<GetTrendingNewsUseCase>(r.get<NewsRepository>()); });
  r.registerFactory<SearchNewsUseCase>([&r] { return std::make_shared<SearchNewsUseCase>(r.get<NewsRepository>()); });
  r.registerFactory<GetNewsCategoriesUseCase>(
      [&r] { return std::make_shared<GetNewsCategoriesUseCase>(r.get<NewsRepository>()); });
  // One per news page, closed with it.
  r.registerFactory<NewsBloc>([&r] {
    return makeStateHolder<NewsBloc>(r.get<GetLatestNewsUseCase>(), r.get<GetTrendingNewsUseCase>(),
                                     r.get<SearchNewsUseCase>(), r.get<GetNewsCategoriesUseCase>(),
                                     r.get<NewsRepository>());
  });
}

}  // namespace qv
