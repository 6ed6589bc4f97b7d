/*
 * Answers the app's news requests with a Result, turning exceptions from the sources or the
 * connectivity check into Failure values through newsFailureOf. Latest and trending news share
 * storedOrFetched, which picks the service or the store by connectivity. Search, categories and
 * single articles need a connection and leave the store alone. Bookmarks are ids in the store;
 * getBookmarkedNews matches them against the stored lists first and calls getNewsById for the
 * rest.
 */
#include "features/news/data/repositories/news_repository_impl.h"

#include <QSet>

#include "core/errors/exception_text.h"
#include "core/errors/exceptions.h"
#include "core/network/network_info.h"
#include "features/news/data/datasources/news_local_data_source.h"
#include "features/news/data/datasources/news_remote_data_source.h"

namespace qv {

namespace {

const QString kOfflineNoCache = QStringLiteral("No internet connection and no cached data available");
const QString kOffline = QStringLiteral("No internet connection");

QList<NewsEntity> entitiesOf(const QList<NewsModel>& models) {
  QList<NewsEntity> out;
  out.reserve(models.size());
  for (const NewsModel& m : models) out.append(m.toEntity());
  return out;
}

// The failure of a caught error: server and cache exceptions keep their kind
// where the operation expects them, anything else is unknown.
Failure newsFailureOf(std::exception_ptr error, bool serverExpected, bool cacheExpected) {
  // Rethrowing recovers the concrete type, so `error` must hold an exception. The specific
  // handlers have to stay ahead of the std::exception one, which could otherwise take their cases.
  // An unexpected kind keeps its message and loses just its category.
  try {
    std::rethrow_exception(error);
  } catch (const ServerException& e) {
    if (serverExpected) return ServerFailure(e.message());
    return UnknownFailure(e.message());
  } catch (const CacheException& e) {
    if (cacheExpected) return CacheFailure(e.message());
    return UnknownFailure(e.message());
  } catch (const std::exception& e) {
    return UnknownFailure(errorMessageText(e));
  } catch (...) {
  }
  // Reached for thrown objects that are not std::exception, which carry no text to show.
  return UnknownFailure(QStringLiteral("Unknown error"));
}

}  // namespace

NewsRepositoryImpl::NewsRepositoryImpl(std::shared_ptr<NewsRemoteDataSource> remote,
                                       std::shared_ptr<NewsLocalDataSource> local, std::shared_ptr<NetworkInfo> network)
    : remote_(std::move(remote)), local_(std::move(local)), network_(std::move(network)) {}

// `fetch` is taken by value so that the coroutine frame keeps the callable and its captures alive
// while the request is pending.
QCoro::Task<Result<QList<NewsEntity>>> NewsRepositoryImpl::storedOrFetched(QString listKey, int offset,
                                                                           NewsFetch fetch) {
  std::exception_ptr error;
  try {
    if (co_await network_->isConnected()) {
      const QList<NewsModel> list = co_await fetch();
      // Later pages are not written, since they would replace the first page under the same key.
      if (offset == 0) local_->cacheNews(listKey, list);
      co_return entitiesOf(list);
    }
    // Only the first page is stored: offline, a later page ends the list.
    if (offset > 0) co_return QList<NewsEntity>();
    const QList<NewsModel> stored = local_->getCachedNews(listKey);
    // A stored empty list cannot be told from a missing one here: both report that nothing is
    // cached.
    if (stored.isEmpty()) co_return fail(NetworkFailure(kOfflineNoCache));
    co_return entitiesOf(stored);
  } catch (...) {
    error = std::current_exception();
  }
  // Both kinds are expected, because the service as well as the store can fail in this path.
  co_return fail(newsFailureOf(error, true, true));
}

QCoro::Task<Result<QList<NewsEntity>>> NewsRepositoryImpl::getLatestNews(std::optional<QString> category, int limit,
                                                                         int offset) {
  // Each category has its own stored first page: "BTC" uses "latest_BTC", no category uses
  // "latest_all".
  const QString key = category ? QStringLiteral("latest_") + *category : kLatestAllKey;
  // The lambda captures the shared pointer rather than `this`, so it holds the remote source alive
  // by itself.
  NewsFetch fetch = [remote = remote_, category, limit, offset] {
    return remote->getLatestNews(category, limit, offset);
  };
  co_return co_await storedOrFetched(key, offset, std::move(fetch));
}

QCoro::Task<Result<QList<NewsEntity>>> NewsRepositoryImpl::getTrendingNews(int limit, int offset) {
  NewsFetch fetch = [remote = remote_, limit, offset] { return remote->getTrendingNews(limit, offset); };
  co_return co_await storedOrFetched(kTrendingKey, offset, std::move(fetch));
}

QCoro::Task<Result<QList<NewsEntity>>> NewsRepositoryImpl::searchNews(QString query, std::optional<QString> category,
                                                                      int limit, int offset) {
  std::exception_ptr error;
  try {
    if (!co_await network_->isConnected()) {
      co_return fail(NetworkFailure(QStringLiteral("Search requires internet connection")));
    }
    co_return entitiesOf(co_await remote_->searchNews(query, category, limit, offset));
  } catch (...) {
    error = std::current_exception();
  }
  // The store plays no part in a search, so a CacheException would be reported as unknown.
  co_return fail(newsFailureOf(error, true, false));
}

QCoro::Task<Result<QList<NewsCategoryEntity>>> NewsRepositoryImpl::getNewsCategories() {
  std::exception_ptr error;
  try {
    if (!co_await network_->isConnected()) co_return fail(NetworkFailure(kOffline));
    QList<NewsCategoryEntity> out;
    for (const NewsCategoryModel& c : remote_->getNewsCategories()) out.append(c.toEntity());
    co_return out;
  } catch (...) {
    error = std::current_exception();
  }
  co_return fail(newsFailureOf(error, true, false));
}

QCoro::Task<Result<NewsEntity>> NewsRepositoryImpl::getNewsById(QString id) {
  std::exception_ptr error;
  try {
    if (!co_await network_->isConnected()) co_return fail(NetworkFailure(kOffline));
    // The article is not written to the store, so a later call for the same id asks the remote
    // source again.
    const NewsModel model = co_await remote_->getNewsById(id);
    co_return model.toEntity();
  } catch (...) {
    error = std::current_exception();
  }
  co_return fail(newsFailureOf(error, true, false));
}

QList<NewsModel> NewsRepositoryImpl::storedListOrNothing(const QString& listKey) {
  try {
    return local_->getCachedNews(listKey);
  } catch (const std::exception&) {
    return {};  // an unreadable stored list only means fewer articles found locally
  }
}

QCoro::Task<Result<QList<NewsEntity>>> NewsRepositoryImpl::getBookmarkedNews() {
  QStringList ids;
  try {
    ids = local_->getBookmarkedNewsIds();
  } catch (...) {
    // Failing to read the ids is the one error returned as a failure; problems with single
    // articles below just shorten the list.
    co_return fail(newsFailureOf(std::current_exception(), false, true));
  }
  if (ids.isEmpty()) co_return QList<NewsEntity>();

  const QSet<QString> wanted(ids.cbegin(), ids.cend());
  QSet<QString> found;
  QList<NewsEntity> out;
  // Lists stored per category are not searched. The latest list comes first, so its copy wins when
  // an article is in both.
  const QList<NewsModel> pool = storedListOrNothing(kLatestAllKey) + storedListOrNothing(kTrendingKey);
  for (const NewsModel& m : pool) {
    // Stored hits come out in pool order, not bookmark order: with bookmarks a, b, c and a pool of
    // c, a, the result is c, a and then the fetched b.
    if (wanted.contains(m.id) && !found.contains(m.id)) {
      found.insert(m.id);
      out.append(m.toEntity());
    }
  }
  // The rest one at a time, in bookmark order; an article that cannot be fetched is left out.
  for (const QString& id : ids) {
    if (found.contains(id)) continue;
    // Marked before the fetch, so an id listed twice is requested once even if that request fails.
    found.insert(id);
    // getNewsById checks connectivity itself; offline it returns a failure, and just the stored
    // matches remain in the result.
    auto fetched = co_await getNewsById(id);
    if (fetched) out.append(*fetched);
  }
  co_return out;
}

QCoro::Task<Result<void>> NewsRepositoryImpl::bookmarkNews(QString id) {
  try {
    // Works offline as well, since only the id is handed to the store and no article is fetched.
    local_->bookmarkNews(id);
    co_return Result<void>();
  } catch (...) {
    co_return fail(newsFailureOf(std::current_exception(), false, true));
  }
}

QCoro::Task<Result<void>> NewsRepositoryImpl::removeBookmark(QString id) {
  try {
    local_->removeBookmark(id);
    co_return Result<void>();
  } catch (...) {
    // Only the store is involved, so cache errors keep their kind and a server error would count
    // as unknown.
    co_return fail(newsFailureOf(std::current_exception(), false, true));
  }
}

}  // namespace qv
