#pragma once
// The news chain against two loopback servers: one stands in for the trading
// backend (signed in: the secure store holds a session), the other, on another
// port and so another origin, for the outside news service. The cache clock is
// manual; the preferences store lives in memory.

#include <QNetworkAccessManager>
#include <QTest>
#include <memory>

#include "backend/loopback_backend.h"
#include "core/config/app_config.h"
#include "core/network/api_client.h"
#include "core/network/end_exchanges.h"
#include "core/network/network_info.h"
#include "core/storage/in_memory_preferences_store.h"
#include "core/storage/in_memory_secure_store.h"
#include "core/time/clock.h"
#include "features/news/data/datasources/news_local_data_source.h"
#include "features/news/data/datasources/news_remote_data_source.h"
#include "features/news/data/repositories/news_repository_impl.h"
#include "support/switchable_network_info.h"
#include "support/test_support.h"

namespace qv::test {

// One article object as the news service sends it.
inline Json newsArticle(const Json& id, const std::string& title, const std::string& body = "",
                        qint64 publishedOn = 1'714'555'800) {
  return Json{{"id", id},
              {"title", title},
              {"body", body},
              {"url", "https://news.example/" + id.dump()},
              {"imageurl", "https://images.example/" + id.dump() + ".png"},
              {"source", "dailycoin"},
              {"published_on", publishedOn},
              {"categories", "BTC|MARKET"},
              {"source_info", {{"name", "Daily Coin"}}}};
}

// The ids of a list of models or entities, in order.
template <class List>
QStringList articleIds(const List& list) {
  QStringList ids;
  for (const auto& item : list) ids.append(item.id);
  return ids;
}

inline Json newsAnswer(const Json& articles) {
  return Json{{"Type", 100}, {"Message", "News list successfully returned"}, {"Data", articles}};
}

// `count` articles with ids first, first + 1, ...
inline Json newsArticles(int count, int first = 1, const std::string& title = "Markets today") {
  Json list = Json::array();
  for (int i = 0; i < count; ++i) list.push_back(newsArticle(first + i, title + " " + std::to_string(first + i)));
  return list;
}

struct NewsHarness {
  NewsHarness() {
    QVERIFY(backend.start() && fallback.start() && news.start());
    AppConfig::resetForTesting();
    AppConfig::initialize(writeTempConfig(Json{{"baseUrl", json::toStd(backend.baseUrl())},
                                               {"fallbackBaseUrl", json::toStd(fallback.baseUrl())},
                                               {"newsApiBaseUrl", json::toStd(news.baseUrl())}}));
    secure->values() = {{"access_token", "tok"}, {"csrf_token", "csrf"}, {"session_id", "sid"}};
    client = std::make_shared<ApiClient>(std::make_shared<QNetworkAccessManager>(), secure, clock);
    client->setDefaultTimeouts(600'000, 30'000);
    remote = std::make_shared<NewsRemoteDataSourceImpl>(client, AppConfig::newsApiBaseUrl(), clock);
    local = std::make_shared<NewsLocalDataSourceImpl>(prefs);
    repository = std::make_shared<NewsRepositoryImpl>(remote, local, network);
    NewsRemoteDataSourceImpl::resetCachesForTesting();
  }
  ~NewsHarness() {
    // A request still waiting (a test that failed half-way) ends before the clock it is timed on goes.
    http::closeExchanges();
    (void)QTest::qWaitFor([this] { return client->requestsInFlight() == 0; }, 5000);
    http::reopenExchanges();
    repository.reset();
    remote.reset();
    NewsRemoteDataSourceImpl::resetCachesForTesting();
    AppConfig::resetForTesting();
  }

  void answerLatest(const Json& articles) { news.on("GET", kListPath, backend::Reply::json(newsAnswer(articles))); }
  int listRequests() const { return news.countTo(kListPath); }
  backend::RecordedRequest lastListRequest() const { return news.requestsTo(kListPath).last(); }

  static inline const QString kListPath = QStringLiteral("/data/v2/news/");
  static inline const QString kArticlePath = QStringLiteral("/data/v2/news/article/");

  ManualClock clock;
  backend::LoopbackBackend backend;
  backend::LoopbackBackend fallback;
  backend::LoopbackBackend news;
  std::shared_ptr<InMemorySecureStore> secure = std::make_shared<InMemorySecureStore>();
  std::shared_ptr<InMemoryPreferencesStore> prefs = std::make_shared<InMemoryPreferencesStore>();
  std::shared_ptr<SwitchableNetworkInfo> network = std::make_shared<SwitchableNetworkInfo>();
  std::shared_ptr<ApiClient> client;
  std::shared_ptr<NewsRemoteDataSourceImpl> remote;
  std::shared_ptr<NewsLocalDataSourceImpl> local;
  std::shared_ptr<NewsRepositoryImpl> repository;
};

}  // namespace qv::test
