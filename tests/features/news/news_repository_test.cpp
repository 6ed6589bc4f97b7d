/*
 * Exercises the news repository and its use cases against a harness that plays the news service,
 * the preferences store and the network state. A test sets the answers or fills the store, awaits
 * a call, then checks the result, the stored keys and the recorded requests. Online lists pass
 * from the service through the mapper into the store, and offline list calls answer from that
 * store. Request counts show which answers came from storage and which calls were refused early.
 */
#include "features/news/news_repository_test.h"

#include <QTest>

#include "core/errors/exceptions.h"
#include "features/news/data/models/news_article_mapping.h"
#include "features/news/domain/usecases/get_latest_news_usecase.h"
#include "features/news/domain/usecases/get_news_categories_usecase.h"
#include "features/news/domain/usecases/get_trending_news_usecase.h"
#include "features/news/domain/usecases/search_news_usecase.h"
#include "features/news/news_harness.h"
#include "features/news/news_registrations.h"
#include "injection/service_registry.h"

using namespace qv;
using backend::Reply;
using test::newsAnswer;
using test::newsArticle;
using test::newsArticles;

namespace {

// Stored articles with the given ids.
QList<NewsModel> storedModels(std::initializer_list<const char*> ids) {
  // Uses the mapper that a service answer would need, so id "1" becomes a model titled "Stored 1".
  QList<NewsModel> out;
  for (const char* id : ids) out.append(news::mapArticle(Json{{"id", id}, {"title", std::string("Stored ") + id}}));
  return out;
}

}  // namespace

// Defaulted here, where the included harness header makes NewsHarness complete, as the unique_ptr
// member needs.
NewsRepositoryTest::NewsRepositoryTest() = default;
NewsRepositoryTest::~NewsRepositoryTest() = default;

void NewsRepositoryTest::init() {
  h_ = std::make_unique<test::NewsHarness>();
}

void NewsRepositoryTest::cleanup() {
  // Frees the old harness before the next init; make_unique builds its object before the
  // assignment drops the previous one, so the two would otherwise overlap.
  h_.reset();
}

// The steps share one harness, and the bookmark step resolves its id from lists stored by the
// fetches before it.
void NewsRepositoryTest::useCasesReturnMappedEntitiesAndWriteThrough() {
  h_->answerLatest(Json::array({newsArticle(101, "Bitcoin rally", "growth ahead"), newsArticle(102, "Ether")}));
  GetLatestNewsUseCase latest(h_->repository);
  const auto got = test::await(latest.call({}));
  QVERIFY(got.has_value());
  QCOMPARE(test::articleIds(*got), QStringList({"101", "102"}));
  QCOMPARE(got->at(0).sentiment, QString("positive"));
  QCOMPARE(got->at(0).categories, QStringList({"BTC", "MARKET", "Daily Coin"}));
  QCOMPARE(h_->local->getCachedNews("latest_all").first().toEntity(), got->at(0));

  GetTrendingNewsUseCase trending(h_->repository);
  QVERIFY(test::await(trending.call({})).has_value());
  QVERIFY(h_->prefs->containsKey("news_cache_trending"));

  QVERIFY(test::await(latest.call({.category = QString("BTC")})).has_value());
  QVERIFY(h_->prefs->containsKey("news_cache_latest_BTC"));

  SearchNewsUseCase search(h_->repository);
  // The lower-case query finds the title "Ether", so matching ignores case, and article 101 drops
  // out.
  const auto found = test::await(search.call({.query = "ether"}));
  QVERIFY(found.has_value());
  QCOMPARE(test::articleIds(*found), QStringList({"102"}));

  // A bookmark is stored and resolved from the stored lists.
  QVERIFY(test::await(h_->repository->bookmarkNews("102")).has_value());
  QCOMPARE(h_->prefs->getString("bookmarked_news_ids").value(), QString(R"(["102"])"));
  const auto bookmarked = test::await(h_->repository->getBookmarkedNews());
  QVERIFY(bookmarked.has_value());
  QCOMPARE(test::articleIds(*bookmarked), QStringList({"102"}));
}

// The page at offset 20 is returned but not stored. The store must still begin with id 1, because
// offline reads serve that list as the first page.
void NewsRepositoryTest::laterPageKeepsTheStoredFirstPage() {
  h_->answerLatest(newsArticles(20));
  test::await(h_->repository->getLatestNews(std::nullopt, 20, 0));
  h_->answerLatest(newsArticles(20, 21));
  const auto second = test::await(h_->repository->getLatestNews(std::nullopt, 20, 20));
  QVERIFY(second.has_value());
  QCOMPARE(test::articleIds(*second).first(), QString("21"));
  QCOMPARE(h_->local->getCachedNews("latest_all").first().id, QString("1"));
}

// The service answers normally and only the write fails, yet the whole call gives a Cache failure
// and no list.
void NewsRepositoryTest::failedWriteFailsTheFetch() {
  h_->answerLatest(newsArticles(2));
  h_->prefs->failWrites = true;
  const auto got = test::await(h_->repository->getLatestNews(std::nullopt, 20, 0));
  QVERIFY(!got.has_value());
  QVERIFY(got.error().is(Failure::Kind::Cache));
  QVERIFY(got.error().message().startsWith("Failed to cache news: "));
  const auto trending = test::await(h_->repository->getTrendingNews(10, 0));
  QVERIFY(!trending.has_value());
  QVERIFY(trending.error().is(Failure::Kind::Cache));
}

// A message in the error body is used as it stands: the 500 gives "down", and search puts its own
// prefix before it. The empty 404 carries no message, so a text for the status takes its place.
void NewsRepositoryTest::failureMapping() {
  h_->news.on("GET", test::NewsHarness::kListPath, Reply::json(Json{{"message", "down"}}, 500));
  const auto latest = test::await(h_->repository->getLatestNews(std::nullopt, 20, 0));
  QVERIFY(latest.error().is(Failure::Kind::Server));
  QCOMPARE(latest.error().message(), QString("down"));
  QVERIFY(!latest.error().code());
  const auto search = test::await(h_->repository->searchNews("btc", std::nullopt, 20, 0));
  QVERIFY(search.error().is(Failure::Kind::Server));
  QCOMPARE(search.error().message(), QString("Search error: down"));
  h_->news.on("GET", test::NewsHarness::kArticlePath + "5", Reply::empty(404));
  const auto article = test::await(h_->repository->getNewsById("5"));
  QVERIFY(article.error().is(Failure::Kind::Server));
  QCOMPARE(article.error().message(), QString("Resource not found"));
  // Failed fetches must store nothing, or an offline read would later serve the result as a valid
  // page.
  QVERIFY(!h_->prefs->containsKey("news_cache_latest_all"));
}

// Latest and trending fall back on the store, while search, categories and single articles fail
// without it. The zero request count at the end covers all the calls, so connectivity is checked
// before anything is sent.
void NewsRepositoryTest::offlineAnswers() {
  h_->network->connected = false;
  const auto latest = test::await(h_->repository->getLatestNews(std::nullopt, 20, 0));
  QVERIFY(latest.error().is(Failure::Kind::Network));
  QCOMPARE(latest.error().message(), QString("No internet connection and no cached data available"));
  QCOMPARE(test::await(h_->repository->getTrendingNews(10, 0)).error().message(), latest.error().message());
  QCOMPARE(test::await(h_->repository->searchNews("btc", std::nullopt, 20, 0)).error().message(),
           QString("Search requires internet connection"));
  QCOMPARE(test::await(h_->repository->getNewsCategories()).error().message(), QString("No internet connection"));
  QCOMPARE(test::await(h_->repository->getNewsById("1")).error().message(), QString("No internet connection"));

  // A stored list answers its first page; a later page is empty, which ends the
  // list. An unreadable stored list is a cache failure.
  h_->local->cacheNews("latest_all", storedModels({"1", "2"}));
  QCOMPARE(test::articleIds(test::await(h_->repository->getLatestNews(std::nullopt, 20, 0)).value()),
           QStringList({"1", "2"}));
  QCOMPARE(test::articleIds(test::await(h_->repository->getLatestNews(std::nullopt, 20, 40)).value()), QStringList());
  // Cut-off JSON differs from an absent key: the absent one gave a Network failure above, this one
  // gives a Cache failure.
  h_->prefs->setString("news_cache_trending", "[{");
  const auto trending = test::await(h_->repository->getTrendingNews(10, 0));
  QVERIFY(trending.error().is(Failure::Kind::Cache));
  QVERIFY(trending.error().message().startsWith("Failed to get cached news: "));
  QCOMPARE(h_->news.requests().size(), 0);
}

void NewsRepositoryTest::latestValidation() {
  GetLatestNewsUseCase latest(h_->repository);
  const auto got = test::await(latest.call({.offset = -1}));
  QVERIFY(got.error().is(Failure::Kind::Validation));
  QCOMPARE(got.error().message(), QString("Offset must be non-negative"));
  QCOMPARE(h_->news.requests().size(), 0);
}

// The checks measure the trimmed query: " a " is three characters long but counts as one. The last
// row passes, and searchValidation then shows that the untrimmed text is what gets searched.
void NewsRepositoryTest::searchValidation_data() {
  QTest::addColumn<QString>("query");
  QTest::addColumn<QString>("failure");  // empty: searched
  QTest::newRow("empty") << ""
                         << "Search query cannot be empty";
  QTest::newRow("three spaces") << "   "
                                << "Search query cannot be empty";
  QTest::newRow("one letter between spaces") << " a "
                                             << "Search query must be at least 2 characters";
  QTest::newRow("tab and new line around one letter") << "\ta\n"
                                                      << "Search query must be at least 2 characters";
  QTest::newRow("leading space kept") << " ab"
                                      << "";
}

// The category, limit and offset passed here must have no effect. "x ab" contains " ab" and "abc"
// does not, so one id comes back; offset 3 would have skipped that single match, and a BTC filter
// would show in the cache key or the request.
void NewsRepositoryTest::searchValidation() {
  QFETCH(QString, query);
  QFETCH(QString, failure);
  h_->answerLatest(Json::array({newsArticle(1, "x ab"), newsArticle(2, "abc")}));
  SearchNewsUseCase search(h_->repository);
  const auto got = test::await(search.call({.query = query, .category = QString("BTC"), .limit = 5, .offset = 3}));
  if (!failure.isEmpty()) {
    QVERIFY(got.error().is(Failure::Kind::Validation));
    QCOMPARE(got.error().message(), failure);
    QCOMPARE(h_->news.requests().size(), 0);
    return;
  }
  QCOMPARE(test::articleIds(got.value()), QStringList({"1"}));  // " ab" with its space
  // The keys are read from the class and not from an object, so this exact match needs earlier
  // rows to leave none behind.
  QCOMPARE(NewsRemoteDataSourceImpl::searchCacheKeysForTesting(), QStringList({" ab_all"}));
  QVERIFY(!h_->lastListRequest().query.hasQueryItem("categories"));
}

// The use cases fix the limits: trending asked for 50 from 7 sends 10 from 0, and latest asked for
// 5 from 20 sends 20 from 20. Latest keeps the offset, since paging depends on it.
void NewsRepositoryTest::fixedPageSizes() {
  h_->answerLatest(newsArticles(30));
  GetTrendingNewsUseCase trending(h_->repository);
  test::await(trending.call({.limit = 50, .offset = 7}));
  QCOMPARE(h_->lastListRequest().query.queryItemValue("limit"), QString("10"));
  QCOMPARE(h_->lastListRequest().query.queryItemValue("offset"), QString("0"));
  GetLatestNewsUseCase latest(h_->repository);
  test::await(latest.call({.limit = 5, .offset = 20}));
  QCOMPARE(h_->lastListRequest().query.queryItemValue("limit"), QString("20"));
  QCOMPARE(h_->lastListRequest().query.queryItemValue("offset"), QString("20"));
}

// The eight categories come back without a request; U+20BF is the Bitcoin sign, given by its code
// point.
void NewsRepositoryTest::categories() {
  GetNewsCategoriesUseCase useCase(h_->repository);
  const auto got = test::await(useCase.call(NoParams{}));
  QCOMPARE(got.value().size(), 8);
  QCOMPARE(got->first(), (NewsCategoryEntity{"BTC", "Bitcoin", QString(QChar(0x20BF)), true}));
  QCOMPARE(h_->news.requests().size(), 0);
}

void NewsRepositoryTest::bookmarksWithoutAnyReadNothing() {
  // A damaged stored list would fail a read: with no bookmarks none is read.
  h_->prefs->setString("news_cache_latest_all", "[{");
  const auto got = test::await(h_->repository->getBookmarkedNews());
  QVERIFY(got.has_value());
  QVERIFY(got->isEmpty());
  QCOMPARE(h_->news.requests().size(), 0);
}

// Bookmarks are made as 77, 2, ../x. The stored list supplies 2 and the other two are fetched, so
// stored matches lead the result whatever the bookmark order.
void NewsRepositoryTest::bookmarksStoredFirstThenFetched() {
  h_->local->cacheNews("latest_all", storedModels({"1", "2"}));
  h_->prefs->setString("news_cache_trending", "[{");  // unreadable: contributes nothing
  h_->local->bookmarkNews("77");
  h_->local->bookmarkNews("2");
  h_->local->bookmarkNews("../x");
  h_->news.on("GET", test::NewsHarness::kArticlePath + "77", Reply::json(newsAnswer(newsArticle(77, "Fetched"))));
  // The exact route for 77 must win over this prefix route, which answers the remaining article
  // requests with 404.
  h_->news.onPrefix("GET", test::NewsHarness::kArticlePath, [](const backend::RecordedRequest&) {
    return Reply::json(Json{{"message", "no such article"}}, 404);
  });
  const auto got = test::await(h_->repository->getBookmarkedNews());
  QVERIFY(got.has_value());
  QCOMPARE(test::articleIds(*got), QStringList({"2", "77"}));  // stored first; the failed fetch left out
  QCOMPARE(got->at(1).title, QString("Fetched"));
  QCOMPARE(h_->news.requests().size(), 2);  // one by one, in bookmark order
  QCOMPARE(h_->news.requests().at(0).path, QString("/data/v2/news/article/77"));
  // Reading must not prune: an id that could not be fetched stays stored and can be tried again.
  QCOMPARE(h_->local->getBookmarkedNewsIds(), QStringList({"77", "2", "../x"}));  // still bookmarked
}

// The latest list followed by trending makes the pool 1, 5, 5, 9. Keeping the bookmarked ids and
// dropping the repeat gives 5, 9, although they were bookmarked as 9, 5.
void NewsRepositoryTest::bookmarkInBothListsOnce() {
  h_->local->cacheNews("latest_all", storedModels({"1", "5"}));
  h_->local->cacheNews("trending", storedModels({"5", "9"}));
  h_->local->bookmarkNews("9");
  h_->local->bookmarkNews("5");
  const auto got = test::await(h_->repository->getBookmarkedNews());
  QCOMPARE(test::articleIds(got.value()), QStringList({"5", "9"}));  // pool order
  QCOMPARE(h_->news.requests().size(), 0);
}

// A damaged id list must surface as a failure, because an empty result would look like having no
// bookmarks.
void NewsRepositoryTest::unreadableBookmarksFail() {
  h_->prefs->setString("bookmarked_news_ids", "{");
  const auto got = test::await(h_->repository->getBookmarkedNews());
  QVERIFY(got.error().is(Failure::Kind::Cache));
  QVERIFY(got.error().message().startsWith("Failed to get bookmarked news IDs: "));
}

// Removing 3, which was not bookmarked, succeeds and changes nothing, so only 2 is left at the
// end. Once writes fail, adding and removing both report a Cache failure.
void NewsRepositoryTest::bookmarkChanges() {
  QVERIFY(test::await(h_->repository->bookmarkNews("1")).has_value());
  QVERIFY(test::await(h_->repository->bookmarkNews("2")).has_value());
  QVERIFY(test::await(h_->repository->removeBookmark("3")).has_value());
  QVERIFY(test::await(h_->repository->removeBookmark("1")).has_value());
  QCOMPARE(h_->local->getBookmarkedNewsIds(), QStringList({"2"}));
  h_->prefs->failWrites = true;
  const auto failed = test::await(h_->repository->bookmarkNews("4"));
  QVERIFY(failed.error().is(Failure::Kind::Cache));
  QVERIFY(failed.error().message().startsWith("Failed to bookmark news: "));
  QVERIFY(test::await(h_->repository->removeBookmark("2")).error().is(Failure::Kind::Cache));
}

void NewsRepositoryTest::registryBuildsAFreshChainOnEveryLookup() {
  ServiceRegistry r;
  // The lambdas reach the harness through this; r is local, so it is gone before cleanup frees the
  // harness.
  r.registerEagerSingleton<ApiClient>([this] { return h_->client; });
  r.registerEagerSingleton<PreferencesStore>([this] { return h_->prefs; });
  r.registerFactory<NetworkInfo>([] { return std::make_shared<NetworkInfoImpl>(); });
  registerNews(r);
  for (std::type_index key :
       {std::type_index(typeid(NewsRemoteDataSource)), std::type_index(typeid(NewsLocalDataSource)),
        std::type_index(typeid(NewsRepository)), std::type_index(typeid(GetLatestNewsUseCase)),
        std::type_index(typeid(GetTrendingNewsUseCase)), std::type_index(typeid(SearchNewsUseCase)),
        std::type_index(typeid(GetNewsCategoriesUseCase))}) {
    QCOMPARE(r.lifetimeOf(key), std::optional(ServiceRegistry::Lifetime::factory));
  }
  QVERIFY(r.get<NewsRepository>() != r.get<NewsRepository>());

  // Each use case reaches the configured news service; the caches are shared.
  h_->answerLatest(newsArticles(3));
  QCOMPARE(test::await(r.get<GetLatestNewsUseCase>()->call({})).value().size(), 3);
  // This lookup builds a second use case on its own chain, yet the request count stays at 1, so
  // the cached page must live outside any single remote source object.
  QCOMPARE(test::await(r.get<GetLatestNewsUseCase>()->call({})).value().size(), 3);
  QCOMPARE(h_->listRequests(), 1);
  QVERIFY(h_->prefs->containsKey("news_cache_latest_all"));
}
