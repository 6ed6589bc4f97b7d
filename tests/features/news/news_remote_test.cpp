/*
 * Checks the remote news source against local servers: the exact queries it sends, how it maps
 * answers, how long it caches them and which failures it reports. Each test gets a new harness,
 * scripts an answer, awaits a call and then reads the recorded requests. Cache age comes from a
 * manual clock, so minutes pass by advancing it. Many tests change the scripted answer between two
 * calls: if the old articles come back and the request count stands still, the list came from the
 * cache.
 */
#include "features/news/news_remote_test.h"

#include <QTest>

#include "core/errors/exceptions.h"
#include "core/network/running_task.h"
#include "features/news/news_harness.h"

using namespace qv;
using backend::Reply;
using test::newsAnswer;
using test::newsArticle;
using test::newsArticles;

namespace {

// In milliseconds, the unit the harness's clock is advanced in.
constexpr qint64 kMinute = 60'000;

// Keeps the order in which the keys were sent, so a comparison checks the order as well as the
// presence.
QStringList queryKeys(const backend::RecordedRequest& r) {
  QStringList keys;
  for (const auto& [k, v] : r.query.queryItems()) keys.append(k);
  return keys;
}

// Turns a call's outcome into text that can be compared: the message of a ServerException, or a
// marker in angle brackets for another exception or none. No expected message starts with "<", so
// a marker cannot pass for one.
template <class T>
QString serverFailureOf(QCoro::Task<T>&& task) {
  try {
    test::await(std::move(task));
  } catch (const ServerException& e) {
    return e.message();
  } catch (...) {
    return QStringLiteral("<another exception>");
  }
  return QStringLiteral("<no failure>");
}

}  // namespace

NewsRemoteTest::NewsRemoteTest() = default;
// Defined where NewsHarness is a complete type, which destroying the unique_ptr h_ requires.
NewsRemoteTest::~NewsRemoteTest() = default;

// Runs before each test function and each data row. The search cache is read through static calls,
// so the exact key lists expected below hold only if a test starts with that cache empty.
void NewsRemoteTest::init() {
  h_ = std::make_unique<test::NewsHarness>();
}

void NewsRemoteTest::cleanup() {
  h_.reset();
}

void NewsRemoteTest::latestRequestAndMapping() {
  // One id is a number and one is text; both must come out as text.
  h_->answerLatest(Json::array({newsArticle(12345, "Bitcoin surge"), newsArticle("a-2", "Calm day")}));
  const auto list = test::await(h_->remote->getLatestNews(std::nullopt, 20, 0));
  QCOMPARE(test::articleIds(list), QStringList({"12345", "a-2"}));
  QCOMPARE(list[0].categories, QStringList({"BTC", "MARKET", "Daily Coin"}));
  QCOMPARE(list[0].sentiment, QString("positive"));

  const auto sent = h_->lastListRequest();
  QCOMPARE(queryKeys(sent), QStringList({"lang", "sortOrder", "limit", "offset"}));
  QCOMPARE(sent.query.query(), QString("lang=EN&sortOrder=latest&limit=20&offset=0"));

  // The limit of 50 is cut to 20 while the offset of 40 goes through, and the category takes its
  // place between sortOrder and limit.
  test::await(h_->remote->getLatestNews(QString("BTC"), 50, 40));
  QCOMPARE(h_->lastListRequest().query.query(), QString("lang=EN&sortOrder=latest&categories=BTC&limit=20&offset=40"));
  // Trending asks for at most 10 and starts at 0, whatever offset the caller gave.
  test::await(h_->remote->getTrendingNews(50, 5));
  QCOMPARE(h_->lastListRequest().query.query(), QString("lang=EN&sortOrder=popular&limit=10&offset=0"));
  // A search sends neither the text, the category nor the offset: it fetches 100 articles and
  // picks the matches itself.
  test::await(h_->remote->searchNews("btc", QString("ETH"), 50, 5));
  QCOMPARE(h_->lastListRequest().query.query(), QString("lang=EN&sortOrder=latest&limit=100"));
}

void NewsRemoteTest::newsRequestsCarryNoSession() {
  h_->answerLatest(newsArticles(2));
  h_->news.on("GET", test::NewsHarness::kArticlePath + "1", Reply::json(newsAnswer(newsArticle(1, "One"))));
  h_->backend.on("GET", "/api/user/profile", Reply::json(Json::object()));
  // A backend call first proves that the client holds a session. Without it, the absence of these
  // headers on the news requests would show nothing.
  test::await(h_->client->get("/api/user/profile"));
  QCOMPARE(h_->backend.requestsTo("/api/user/profile").at(0).header("authorization"), QByteArray("Bearer tok"));

  test::await(h_->remote->getLatestNews(std::nullopt, 20, 0));
  test::await(h_->remote->getNewsById("1"));
  const auto sent = h_->news.requests();
  QCOMPARE(sent.size(), 2);
  for (const auto& r : sent) {
    for (const QByteArray name : {"Authorization", "accesstoken", "X-CSRF-Token", "sessionid", "Cookie"}) {
      QVERIFY2(!r.hasHeader(name), name.constData());
    }
  }
}

void NewsRemoteTest::latestFirstPageIsCachedForThreeMinutes() {
  h_->answerLatest(newsArticles(25));
  // The fetched answer is returned whole, all 25, whereas the cached one is cut to the 20 asked
  // for.
  QCOMPARE(test::await(h_->remote->getLatestNews(std::nullopt, 20, 0)).size(), 25);  // as it came
  h_->clock.advance(2 * kMinute + 59'000);                                           // 2:59 counts as 2
  const auto cached = test::await(h_->remote->getLatestNews(std::nullopt, 20, 0));
  QCOMPARE(h_->listRequests(), 1);
  QCOMPARE(cached.size(), 20);  // the cached first page, cut to 20
  QCOMPARE(cached.first().id, QString("1"));

  // 180'000 ms are three whole minutes, and an age of 3 no longer counts as fresh, so a second
  // request goes out.
  h_->clock.advance(1'000);  // 3:00
  test::await(h_->remote->getLatestNews(std::nullopt, 20, 0));
  QCOMPARE(h_->listRequests(), 2);
}

// An offset above 0 bypasses the cache even when the first page is fresh, and its answer must not
// replace that page.
void NewsRemoteTest::laterPagesGoToTheService() {
  h_->answerLatest(newsArticles(20));
  test::await(h_->remote->getLatestNews(std::nullopt, 20, 0));
  h_->answerLatest(newsArticles(20, 21));
  h_->clock.advance(kMinute);
  const auto second = test::await(h_->remote->getLatestNews(std::nullopt, 20, 20));
  QCOMPARE(second.first().id, QString("21"));
  QCOMPARE(h_->listRequests(), 2);
  // The first page is still the cached one.
  const auto first = test::await(h_->remote->getLatestNews(std::nullopt, 20, 0));
  QCOMPARE(first.first().id, QString("1"));
  QCOMPARE(h_->listRequests(), 2);
}

// Each answer has its own first id, 100, 1 or 200, which tells whose articles a call returned.
void NewsRemoteTest::categoryNeverTouchesTheLatestCache() {
  h_->answerLatest(newsArticles(3, 100));
  test::await(h_->remote->getLatestNews(QString("BTC"), 20, 0));
  test::await(h_->remote->getLatestNews(QString("BTC"), 20, 0));
  QCOMPARE(h_->listRequests(), 2);  // a category is never cached
  // ... nor stored as the first page of the latest list.
  h_->answerLatest(newsArticles(3, 1));
  QCOMPARE(test::await(h_->remote->getLatestNews(std::nullopt, 20, 0)).first().id, QString("1"));
  h_->answerLatest(newsArticles(3, 200));
  test::await(h_->remote->getLatestNews(QString("ETH"), 20, 0));
  QCOMPARE(test::await(h_->remote->getLatestNews(std::nullopt, 20, 0)).first().id, QString("1"));
  // Two for BTC, one for latest and one for ETH; the last latest call came from the cache.
  QCOMPARE(h_->listRequests(), 4);
}

void NewsRemoteTest::answerWithoutDataIsAnEmptyCachedList() {
  // An answer without "Data" counts as a valid empty list and is cached as one: the second call
  // stays empty although the service now has two articles.
  h_->news.on("GET", test::NewsHarness::kListPath, Reply::json(Json{{"Type", 100}}));
  QVERIFY(test::await(h_->remote->getLatestNews(std::nullopt, 20, 0)).isEmpty());
  h_->answerLatest(newsArticles(2));
  QVERIFY(test::await(h_->remote->getLatestNews(std::nullopt, 20, 0)).isEmpty());
  QCOMPARE(h_->listRequests(), 1);
  // A null "Data" reads the same as an absent one.
  h_->news.on("GET", test::NewsHarness::kListPath, Reply::json(Json{{"Data", nullptr}}));
  QVERIFY(test::await(h_->remote->getTrendingNews(10, 0)).isEmpty());
}

void NewsRemoteTest::trendingCacheSurvivesAFailure() {
  h_->answerLatest(newsArticles(12));
  QCOMPARE(test::await(h_->remote->getTrendingNews(10, 0)).size(), 12);
  // Three minutes make the list stale. The 503 is then reported with the service's own message and
  // not covered up with the old articles.
  h_->clock.advance(3 * kMinute);
  h_->news.on("GET", test::NewsHarness::kListPath, Reply::json(Json{{"message", "busy"}}, 503));
  QCOMPARE(serverFailureOf(h_->remote->getTrendingNews(10, 0)), QString("busy"));
  QCOMPARE(h_->listRequests(), 2);
  // The earlier list is kept, with its time: still stale, so the next call asks again.
  h_->answerLatest(newsArticles(2, 50));
  QCOMPARE(test::articleIds(test::await(h_->remote->getTrendingNews(10, 0))), QStringList({"50", "51"}));
  // Within the three minutes, the window of 10 of the cached list.
  h_->answerLatest(newsArticles(12));
  h_->clock.advance(4 * kMinute);
  test::await(h_->remote->getTrendingNews(10, 0));
  h_->news.on("GET", test::NewsHarness::kListPath, Reply::empty(500));
  h_->clock.advance(kMinute);
  QCOMPARE(test::await(h_->remote->getTrendingNews(10, 0)).size(), 10);
  // The first call, the 503, the call that found 50 and 51, and the one after four minutes; the
  // final call used the cache and so did not meet the 500.
  QCOMPARE(h_->listRequests(), 4);
}

// The filter ignores case and looks in title and body: article 2 matches through its body alone.
void NewsRemoteTest::searchKeysAndFilter() {
  Json articles = Json::array({newsArticle(1, "BTC climbs", "x"), newsArticle(2, "Ether", "about btc too"),
                               newsArticle(3, "Nothing here", "x"), newsArticle(4, "a  btc gap", "x")});
  articles.push_back(Json{{"id", 5}, {"title", 77}, {"body", "text"}});  // not mapped unless it matches
  h_->answerLatest(articles);
  QCOMPARE(test::articleIds(test::await(h_->remote->searchNews("BTC", std::nullopt, 20, 0))),
           QStringList({"1", "2", "4"}));
  // The key is the query in lower case plus "_all" when no category is given, so "BTC" and "btc"
  // share one entry and one request.
  QCOMPARE(test::articleIds(test::await(h_->remote->searchNews("btc", std::nullopt, 20, 0))),
           QStringList({"1", "2", "4"}));
  QCOMPARE(h_->listRequests(), 1);
  // A leading space is another key and another filter.
  QCOMPARE(test::articleIds(test::await(h_->remote->searchNews(" btc", std::nullopt, 20, 0))), QStringList({"2", "4"}));
  QCOMPARE(h_->listRequests(), 2);
  QCOMPARE(NewsRemoteDataSourceImpl::searchCacheKeysForTesting(), QStringList({" btc_all", "btc_all"}));
}

// 35 matching articles among 100. The cache keeps all 35 while the caller gets 20.
void NewsRemoteTest::searchKeepsAllMatchesAndReturnsTwenty() {
  Json articles = newsArticles(35, 1, "Solana news");
  for (const auto& a : newsArticles(65, 100, "Other")) articles.push_back(a);
  h_->answerLatest(articles);
  const auto found = test::await(h_->remote->searchNews("solana", std::nullopt, 20, 0));
  QCOMPARE(found.size(), 20);
  QCOMPARE(NewsRemoteDataSourceImpl::searchCacheSizeForTesting("solana_all"), 35);
  // 4:59 counts as four whole minutes, and searches are kept until five, longer than the three of
  // the latest list.
  h_->clock.advance(4 * kMinute + 59'000);
  QCOMPARE(test::await(h_->remote->searchNews("Solana", std::nullopt, 20, 0)).size(), 20);
  QCOMPARE(h_->listRequests(), 1);
}

void NewsRemoteTest::searchDropsStaleKeys() {
  h_->answerLatest(newsArticles(3));
  test::await(h_->remote->searchNews("markets", std::nullopt, 20, 0));
  h_->clock.advance(2 * kMinute);
  test::await(h_->remote->searchNews("today", std::nullopt, 20, 0));
  h_->clock.advance(3 * kMinute);  // "markets" is 5 minutes old, "today" 3
  // A new search also clears out what has expired: "markets" goes, while "today" stays beside the
  // new key.
  test::await(h_->remote->searchNews("news", std::nullopt, 20, 0));
  QCOMPARE(NewsRemoteDataSourceImpl::searchCacheKeysForTesting(), QStringList({"news_all", "today_all"}));
  QCOMPARE(h_->listRequests(), 3);
}

// The prefix covers a failed request as well as an article that cannot be mapped, and neither
// leaves a key in the cache.
void NewsRemoteTest::searchFailureIsPrefixed() {
  h_->news.on("GET", test::NewsHarness::kListPath, Reply::json(Json{{"message", "rate limited"}}, 429));
  QCOMPARE(serverFailureOf(h_->remote->searchNews("btc", std::nullopt, 20, 0)), QString("Search error: rate limited"));
  h_->news.on("GET", test::NewsHarness::kListPath,
              Reply::json(newsAnswer(Json::array({Json{{"title", "btc"}, {"published_on", 0.5}}}))));
  QVERIFY(serverFailureOf(h_->remote->searchNews("btc", std::nullopt, 20, 0)).startsWith("Search error: type error"));
  QVERIFY(NewsRemoteDataSourceImpl::searchCacheKeysForTesting().isEmpty());
}

void NewsRemoteTest::failuresBecomeServerExceptions_data() {
  QTest::addColumn<int>("status");
  QTest::addColumn<QByteArray>("body");
  QTest::addColumn<QString>("message");
  QTest::newRow("error status") << 500 << QByteArray() << "Internal server error";
  QTest::newRow("not found with message") << 404 << QByteArray(R"({"message":"gone"})") << "gone";
  QTest::newRow("Data not a list") << 200 << QByteArray(R"({"Data":"none"})") << R"(type error: "Data" must be a list)";
  // One bad article fails the whole list, even though the one before it maps.
  QTest::newRow("fractional date") << 200 << QByteArray(R"({"Data":[{"id":1},{"published_on":1.25}]})")
                                   << R"(type error: "published_on" must be whole seconds)";
  // The empty message means that the text is left open; the test then asks just for some
  // ServerException message.
  QTest::newRow("answer not an object") << 200 << QByteArray("plain text") << "";
}

void NewsRemoteTest::failuresBecomeServerExceptions() {
  QFETCH(int, status);
  QFETCH(QByteArray, body);
  QFETCH(QString, message);
  h_->news.on("GET", test::NewsHarness::kListPath, Reply::text(body, status));
  const QString got = serverFailureOf(h_->remote->getLatestNews(std::nullopt, 20, 0));
  if (!message.isEmpty()) QCOMPARE(got, message);
  // Rejects both an empty message and the bracketed markers of serverFailureOf, so the failure
  // must have been a ServerException.
  QVERIFY(got.size() > 0 && !got.startsWith('<'));
  // Nothing was cached: the next call asks again.
  h_->answerLatest(newsArticles(1));
  QCOMPARE(test::await(h_->remote->getLatestNews(std::nullopt, 20, 0)).size(), 1);
  QCOMPARE(h_->listRequests(), 2);
}

void NewsRemoteTest::articleByIdIsOneEncodedSegment() {
  h_->news.onPrefix("GET", test::NewsHarness::kArticlePath,
                    [](const backend::RecordedRequest&) { return Reply::json(newsAnswer(newsArticle(9, "Nine"))); });
  QCOMPARE(test::await(h_->remote->getNewsById("9")).title, QString("Nine"));
  // Slashes, "?" and "#" in an id must be encoded, or they would change the path or start a query.
  // The server sees the whole id in the path and an empty query.
  test::await(h_->remote->getNewsById("../../api/x?y=1#z"));
  const auto sent = h_->news.requests();
  QCOMPARE(sent.size(), 2);
  QCOMPARE(sent[0].path, QString("/data/v2/news/article/9"));
  QCOMPARE(sent[1].path, QString("/data/v2/news/article/../../api/x?y=1#z"));  // one segment, decoded
  QVERIFY(sent[1].query.isEmpty());

  // A list where a single article is expected is a type error; the empty list is not read as "not
  // found".
  h_->news.on("GET", test::NewsHarness::kArticlePath + "9", Reply::json(Json{{"Data", Json::array()}}));
  QVERIFY(serverFailureOf(h_->remote->getNewsById("9")).startsWith("type error"));
}

// The categories are built in, so the call is not awaited and no answer is scripted for it.
void NewsRemoteTest::fixedCategories() {
  const auto categories = h_->remote->getNewsCategories();
  QStringList ids, icons;
  for (const auto& c : categories) {
    ids.append(c.id);
    icons.append(c.icon);
    QVERIFY(c.isActive);
  }
  QCOMPARE(ids, QStringList({"BTC", "ETH", "DEFI", "NFT", "REG", "TECH", "MARKET", "EXCHANGE"}));
  QCOMPARE(categories[3].name, QString("NFTs"));
  QCOMPARE(icons[0], QString(QChar(0x20BF)));
  // This icon lies outside the 16-bit range and carries the selector U+FE0F for emoji style, so it
  // is built from UTF-32; the bitcoin sign above fits in one QChar.
  QCOMPARE(icons[3], QString::fromUcs4(U"\U0001F5BC\uFE0F"));
  QCOMPARE(icons[4], QString::fromUcs4(U"\u2696\uFE0F"));
  QCOMPARE(icons[7], QString::fromUcs4(U"\U0001F3E2"));
}

// A slow news service must not make the client leave its backend, while a slow backend still must.
void NewsRemoteTest::newsTimeoutLeavesTheBackendAlone() {
  const QString backendBase = h_->backend.baseUrl();
  h_->news.on("GET", test::NewsHarness::kListPath, Reply::json(newsAnswer(Json::array())).after(60'000));
  test::RunningTask<QList<NewsModel>> slow(h_->remote->getLatestNews(std::nullopt, 20, 0));
  // The request has to be on its way before the clock moves, so that the time-out strikes a call
  // that is really waiting.
  QVERIFY(h_->news.waitForRequests(1));
  QVERIFY(slow.stepClockUntil(h_->clock, 250));
  QCOMPARE(slow.errorMessage(), QString("Connection timeout"));
  QCOMPARE(h_->client->baseUrl(), backendBase);
  QVERIFY(!h_->client->failedOver());
  QCOMPARE(AppConfig::baseUrl(), backendBase);

  // The backend's own time-out still fails over, once.
  h_->backend.on("GET", "/api/settings", Reply::json(Json::object()).after(60'000));
  h_->fallback.on("GET", "/api/settings", Reply::json(Json::object()));
  test::RunningTask<ApiResponse> call(h_->client->get("/api/settings"));
  QVERIFY(h_->backend.waitForRequests(1, 5000, "/api/settings"));
  // The clock stops being stepped as soon as the client has failed over; stepping on could time
  // out the second attempt too. The fallback's answer is then awaited in real time.
  QVERIFY(call.stepClockUntil(h_->clock, 250, [&] { return h_->client->failedOver(); }));
  QVERIFY(test::waitUntil([&] { return call.done(); }));
  QVERIFY(call.value().has_value());
  QCOMPARE(AppConfig::baseUrl(), h_->fallback.baseUrl());
}
