/*
 * Turns requests for news into HTTP GETs through ApiClient and reads the JSON answers with the
 * news:: mapping functions. The list methods look in the process-wide caches first, go through
 * fetchList on a miss, store what came back with the clock's time, then return one page. Single
 * articles are fetched each time, and the categories are a built-in list that needs no request. A
 * std::exception raised while fetching or mapping is reduced to its text and leaves as a
 * ServerException.
 */
#include "features/news/data/datasources/news_remote_data_source.h"

#include <QHash>
#include <QUrlQuery>

#include "core/errors/exception_text.h"
#include "core/errors/exceptions.h"
#include "core/network/api_client.h"
#include "core/network/path_segment.h"
#include "features/news/data/models/news_article_mapping.h"

namespace qv {

namespace {

struct StoredNewsList {
  QList<NewsModel> list;
  qint64 storedMs = 0;
};

// Shared by every source the registry hands out; in memory only.
struct NewsRemoteCaches {
  std::optional<StoredNewsList> latest;  // the first page without a category
  std::optional<StoredNewsList> trending;
  QHash<QString, QList<NewsModel>> search;  // whole match lists by search key
  // Holds the same keys as `search`: the two are filled and cleaned together, so change them in
  // pairs.
  QHash<QString, qint64> searchStoredMs;
};

NewsRemoteCaches& newsCaches() {
  static NewsRemoteCaches caches;
  return caches;
}

// Cuts one page and clamps its end to the list: 7 items with limit 20 and offset 0 give min(20, 7)
// - 0 = 7 items. An offset at or past the end gives an empty list.
QList<NewsModel> window(const QList<NewsModel>& list, qsizetype limit, qsizetype offset) {
  if (offset >= list.size()) return {};
  return list.mid(offset, std::min(offset + limit, list.size()) - offset);
}

const QString kLatestPath = QStringLiteral("/data/v2/news/");
const QString kArticlePath = QStringLiteral("/data/v2") + QStringLiteral("/news/article/");

}  // namespace

NewsRemoteDataSourceImpl::NewsRemoteDataSourceImpl(std::shared_ptr<ApiClient> client, QString baseUrl, Clock& clock)
    : client_(std::move(client)), baseUrl_(std::move(baseUrl)), clock_(clock) {}

// Truncation sets the exact expiry: 179,999 ms counts as 2 minutes and passes a "< 3" test,
// 180,000 ms counts as 3 and fails it.
qint64 NewsRemoteDataSourceImpl::minutesSince(qint64 storedMs) const {
  return (clock_.nowMs() - storedMs) / 60'000;  // whole minutes, truncated
}

// The parameters are taken by value so that the coroutine frame owns them across the suspension;
// references could dangle by the time the answer arrives.
QCoro::Task<Json> NewsRemoteDataSourceImpl::fetchList(QString sortOrder, std::optional<QString> category, int limit,
                                                      std::optional<int> offset) {
  QUrlQuery query;
  addQueryValue(query, QStringLiteral("lang"), QStringLiteral("EN"));
  addQueryValue(query, QStringLiteral("sortOrder"), sortOrder);
  // Without a category the parameter is left out of the query rather than sent empty; the offset
  // below is treated the same way.
  if (category) addQueryValue(query, QStringLiteral("categories"), *category);
  addQueryValue(query, QStringLiteral("limit"), QString::number(limit));
  if (offset) addQueryValue(query, QStringLiteral("offset"), QString::number(*offset));
  const ApiResponse response = co_await client_->get(baseUrl_ + kLatestPath, query);
  co_return response.data;
}

QCoro::Task<QList<NewsModel>> NewsRemoteDataSourceImpl::getLatestNews(std::optional<QString> category, int,
                                                                      int offset) {
  auto& caches = newsCaches();
  // The cache has a single slot with no category or offset in it, so other pages must neither read
  // nor fill it.
  const bool firstPage = !category && offset == 0;
  if (firstPage && caches.latest && minutesSince(caches.latest->storedMs) < kListCacheMinutes) {
    co_return window(caches.latest->list, kLatestPageSize, 0);
  }
  QString failure;
  try {
    const Json answer = co_await fetchList(QStringLiteral("latest"), category, kLatestPageSize, offset);
    QList<NewsModel> list = news::articlesOfAnswer(answer);
    // The time is read after the answer has arrived, so the waiting does not count towards the
    // list's age. An empty list is stored too and is served until it expires.
    if (firstPage) newsCaches().latest = StoredNewsList{list, clock_.nowMs()};
    co_return list;
  } catch (const std::exception& error) {
    failure = errorMessageText(error);
  }
  throw ServerException(failure);
}

QCoro::Task<QList<NewsModel>> NewsRemoteDataSourceImpl::getTrendingNews(int, int) {
  auto& caches = newsCaches();
  if (caches.trending && minutesSince(caches.trending->storedMs) < kListCacheMinutes) {
    co_return window(caches.trending->list, kTrendingSize, 0);
  }
  QString failure;
  try {
    const Json answer = co_await fetchList(QStringLiteral("popular"), std::nullopt, kTrendingSize, 0);
    QList<NewsModel> list = news::articlesOfAnswer(answer);
    newsCaches().trending = StoredNewsList{list, clock_.nowMs()};
    co_return list;
  } catch (const std::exception& error) {
    failure = errorMessageText(error);
  }
  throw ServerException(failure);
}

QCoro::Task<QList<NewsModel>> NewsRemoteDataSourceImpl::searchNews(QString query, std::optional<QString>, int, int) {
  // The lower-cased text serves both as cache key and as the needle articleMatches needs, so "BTC"
  // and "btc" share the entry "btc_all".
  const QString lowerQuery = query.toLower();
  const QString key = lowerQuery + QStringLiteral("_all");
  {
    // This block keeps the iterator from living across the co_await below, where another search
    // could insert into the hash and invalidate it.
    auto& caches = newsCaches();
    const auto stored = caches.searchStoredMs.constFind(key);
    if (caches.search.contains(key) && stored != caches.searchStoredMs.cend() &&
        minutesSince(*stored) < kSearchCacheMinutes) {
      co_return window(caches.search.value(key), kSearchPageSize, 0);
    }
  }
  QString failure;
  try {
    // The search text is not sent to the service: the newest articles are fetched as one pool and
    // filtered here.
    const Json answer = co_await fetchList(QStringLiteral("latest"), std::nullopt, kSearchPool, std::nullopt);
    QList<NewsModel> matches;
    for (const Json& article : news::articleListOfAnswer(answer)) {
      // Matching comes before mapping, so a malformed date in an article that does not match
      // cannot fail the search.
      if (news::articleMatches(article, lowerQuery)) matches.append(news::mapArticle(article));
    }
    auto& caches = newsCaches();
    // The whole match list is stored and the cut happens on return: with 30 matches, 30 are kept
    // and 20 returned.
    caches.search.insert(key, matches);
    caches.searchStoredMs.insert(key, clock_.nowMs());
    // Cleaning runs after a fetched search is stored, so expired entries stay in memory until
    // then; the entry just added is too young to be dropped.
    cleanSearchCache();
    co_return window(matches, kSearchPageSize, 0);
  } catch (const std::exception& error) {
    failure = errorMessageText(error);
  }
  throw ServerException(QStringLiteral("Search error: ") + failure);
}

void NewsRemoteDataSourceImpl::cleanSearchCache() {
  auto& caches = newsCaches();
  // Keys are collected first because removing from the hash inside the loop would invalidate its
  // iterators. The >= test is the exact opposite of the freshness test in searchNews.
  QStringList stale;
  for (auto it = caches.searchStoredMs.cbegin(); it != caches.searchStoredMs.cend(); ++it) {
    if (minutesSince(it.value()) >= kSearchCacheMinutes) stale.append(it.key());
  }
  for (const QString& key : stale) {
    caches.search.remove(key);
    caches.searchStoredMs.remove(key);
  }
}

QCoro::Task<NewsModel> NewsRemoteDataSourceImpl::getNewsById(QString id) {
  QString failure;
  try {
    // The id comes from the service or from stored bookmarks: one encoded segment.
    const ApiResponse response = co_await client_->get(baseUrl_ + kArticlePath + pathSegment(id));
    // An answer without an article makes articleOfAnswer throw, which reaches the caller as a
    // ServerException like a failed request.
    co_return news::articleOfAnswer(response.data);
  } catch (const std::exception& error) {
    failure = errorMessageText(error);
  }
  throw ServerException(failure);
}

QList<NewsCategoryModel> NewsRemoteDataSourceImpl::getNewsCategories() {
  auto category = [](const char* id, const char* name, const char* icon) {
    NewsCategoryModel c;
    c.id = QString::fromUtf8(id);
    c.name = QString::fromUtf8(name);
    c.icon = QString::fromUtf8(icon);
    c.isActive = true;
    return c;
  };
  return {
      category("BTC", "Bitcoin", "\u20BF"),          category("ETH", "Ethereum", "\u039E"),
      category("DEFI", "DeFi", "\U0001F504"),        category("NFT", "NFTs", "\U0001F5BC\uFE0F"),
      category("REG", "Regulation", "\u2696\uFE0F"), category("TECH", "Technology", "\U0001F527"),
      category("MARKET", "Market", "\U0001F4C8"),    category("EXCHANGE", "Exchanges", "\U0001F3E2"),
  };
}

void NewsRemoteDataSourceImpl::resetCachesForTesting() {
  newsCaches() = NewsRemoteCaches{};
}

QStringList NewsRemoteDataSourceImpl::searchCacheKeysForTesting() {
  QStringList keys = newsCaches().search.keys();
  // QHash returns its keys in no particular order; sorting makes the result comparable.
  keys.sort();
  return keys;
}

qsizetype NewsRemoteDataSourceImpl::searchCacheSizeForTesting(const QString& key) {
  // An unknown key gives 0, the same as a stored search without matches.
  return newsCaches().search.value(key).size();
}

}  // namespace qv
